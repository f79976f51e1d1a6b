# Convenience front end to CMake.
JOBS ?= $(shell nproc)

.PHONY: all build run test bench release fuzz clean deps install uninstall deb deb-check

all: build

deps:
	bash scripts/install-deps

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURA_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

run: deps build
	build/bin/nurasera examples/hello.nrs

# Installs a release build, stripped, under PREFIX (below DESTDIR when
# given): the program finds its modules beside its installed bin/ folder.
PREFIX ?= /usr/local
install:
	cmake -S . -B build-install -DCMAKE_BUILD_TYPE=Release -DNURA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build build-install -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build-install --strip

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build build-install --target uninstall

# The Debian package build-deb/nurasera_VERSION_ARCH.deb, for /usr.
deb:
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DNURA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build build-deb -j $(JOBS)
	bash scripts/make-deb build-deb

# The package as CI checks it: lintian finds no error in it, and it
# installs with dpkg, runs and is removed again without a trace. This
# installs and removes a package on this machine (as root).
deb-check: deb
	lintian --fail-on error build-deb/nurasera_*.deb
	bash tests/app/debian-package build-deb/nurasera_*.deb

test:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNURA_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) --timeout 300

# The optimised program, built with the profile of its training runs: once
# instrumented, run on the training work (scripts/pgo-train), then again
# with the profile the runs left. $(1): the build folder; $(2): CMake options.
define pgo_build
	cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release $(2) -DNURA_PGO=generate >/dev/null
	cmake --build $(1) -j $(JOBS) --target nurasera
	rm -rf $(1)/pgo-profile
	bash scripts/pgo-train $(1)/bin/nurasera
	cmake -S . -B $(1) -DNURA_PGO=use >/dev/null
	cmake --build $(1) -j $(JOBS)
endef

release:
	$(call pgo_build,build-release,-DNURA_TESTS=OFF)

# The benchmarks measure the program as `make release` builds it.
bench:
	$(call pgo_build,build-bench,-DNURA_TESTS=OFF -DNURA_BENCH=ON)
	@for b in build-bench/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

# Each fuzz target runs FUZZ_TIME seconds on a copy of its seed corpus
# (new inputs it finds stay in build-fuzz/corpus). The build is optimised
# (-O1, as libFuzzer advises, with debug information and assertions kept)
# and sanitized, so the fuzzers run many inputs a second.
FUZZ_TIME ?= 60
FUZZ_FLAGS = -O1 -g
fuzz:
	JOBS=$(JOBS) bash scripts/fuzz-targets build-fuzz build "$(FUZZ_FLAGS)"
	@for f in fuzz/*_fuzz.cpp; do n=$$(basename $$f .cpp); echo "== $$n"; \
	  mkdir -p build-fuzz/corpus/$$n && cp -n fuzz/corpus/$$n/* build-fuzz/corpus/$$n/ 2>/dev/null; \
	  build-fuzz/bin/$$n -max_total_time=$(FUZZ_TIME) -timeout=20 build-fuzz/corpus/$$n || exit 1; done

clean:
	rm -rf build build-asan build-bench build-release build-fuzz build-deb build-install
