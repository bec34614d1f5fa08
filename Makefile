# Thin front end over CMake: each target installs what is missing, configures and builds.
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench fuzz install package web web-serve clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake --preset default >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The show runs in build/run/, seeded once from data/ so saved settings stay out of the repo.
run: build
	mkdir -p $(BUILD)/run
	[ -e $(BUILD)/run/VORELLA.INI ] || cp data/VORELLA.INI $(BUILD)/run/
	[ -e $(BUILD)/run/READVRL.TXT ] || cp data/READVRL.TXT $(BUILD)/run/
	@[ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ] || echo "make run: no graphical session" \
	  "(DISPLAY and WAYLAND_DISPLAY are unset), so the show cannot open its window;" \
	  "run it from a terminal on the desktop." >&2
	cd $(BUILD)/run && ../vorella

# Every test (the browser's too), and the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: build
	scripts/install-deps web
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset default -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Every performance figure with its target (about three minutes: the live show runs 60 s).
bench: build
	bench/run-all $(BUILD)

# make fuzz FUZZ_SECONDS=60: each fuzz target for that long.
FUZZ_SECONDS ?= 60
fuzz:
	scripts/install-deps fuzz
	scripts/run-fuzzers $(FUZZ_SECONDS)

# make install PREFIX=/some/where (default /usr/local)
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# make package: build-package/vorella_VERSION_ARCH.deb, built with Debian's hardening flags
package: deps
	scripts/build-package

# The show as a static web page in build-web/site/, and that folder served on 127.0.0.1.
web: deps
	scripts/install-deps web
	JOBS=$(JOBS) scripts/build-web build-web

# make web-serve PORT=N serves on that port (by default 8000, or a free one when it is taken)
web-serve: web
	scripts/serve-web build-web/site $(PORT)

clean:
	rm -rf $(BUILD)
