"""The desktop icon, made from the show's own picture, and the indexed PNG files."""
