"""The browser site in headless browsers: their drivers, the page checks and the scenarios."""
