# Thin front end over CMake: each target installs what is missing, configures and builds.
BUILD := build
JOBS ?= $(shell nproc)
# The build's progress, not make's bookkeeping: no "Entering directory" from the inner makes.
MAKEFLAGS += --no-print-directory

# The package groups of scripts/install-deps that a target needs, all installed before anything
# is built (a user without sudo rights gets one line for root that covers them all).
DEPS := base
test: DEPS := base web fuzz wayland
bench: DEPS := base wayland
web web-serve: DEPS := base web
fuzz: DEPS := base fuzz

.PHONY: all deps configure build run test bench fuzz install uninstall package web web-serve clean

all: build

deps:
	scripts/install-deps $(DEPS)

configure: deps
	cmake --preset default >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The show runs in build/run/, seeded once from data/ so saved settings stay out of the repo.
run: build
	@mkdir -p $(BUILD)/run
	@[ -e $(BUILD)/run/VORELLA.INI ] || cp data/VORELLA.INI $(BUILD)/run/
	@[ -e $(BUILD)/run/READVRL.TXT ] || cp data/READVRL.TXT $(BUILD)/run/
	@[ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ] || echo "make run: no graphical session" \
	  "(DISPLAY and WAYLAND_DISPLAY are unset), so the show cannot open its window;" \
	  "run it from a terminal on the desktop." >&2
	cd $(BUILD)/run && ../vorella

# Every test (the browser's too), and the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer; then each skipped test with the reason it gave.
RESULTS := $(CURDIR)/$(BUILD)/Testing/results.xml $(CURDIR)/build-sanitize/Testing/results.xml
test: build
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	@rm -f $(RESULTS)
	@status=0; \
	ctest --preset default -j $(JOBS) --output-junit $(word 1,$(RESULTS)) || status=$$?; \
	ctest --preset sanitize -j $(JOBS) --output-junit $(word 2,$(RESULTS)) || status=$$?; \
	scripts/skip-reasons $(RESULTS); \
	exit $$status

# Every performance figure with its target (about fifteen minutes: the live show runs 60 s on
# X11, and on Wayland under each of five compositors, twice, for 20 s each).
bench: build
	bench/run-all $(BUILD)

# make fuzz FUZZ_SECONDS=60: each fuzz target for that long.
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/run-fuzzers $(FUZZ_SECONDS)

# make install PREFIX=/some/where (default /usr/local); make uninstall removes what it installed,
# by the record in build/installed.txt (make clean keeps that record).
PREFIX ?= /usr/local
INSTALLED := $(BUILD)/installed.txt
install: build
	scripts/install $(BUILD) $(PREFIX) $(INSTALLED)

uninstall:
	scripts/uninstall $(INSTALLED)

# make package: build-package/vorella_VERSION_ARCH.deb, built with Debian's hardening flags
package: deps
	scripts/build-package

# The show as a static web page in build-web/site/, and that folder served on 127.0.0.1.
web: deps
	JOBS=$(JOBS) scripts/build-web build-web

# make web-serve PORT=N serves on that port (by default 8000, or a free one when it is taken)
web-serve: web
	scripts/serve-web build-web/site "$(PORT)"

clean:
	find $(BUILD) -mindepth 1 -maxdepth 1 ! -name installed.txt -exec rm -rf {} + 2>/dev/null || true
	rmdir $(BUILD) 2>/dev/null || true
