"""The end-to-end harness and scenarios: the real program in Xvfb and nested compositors."""
