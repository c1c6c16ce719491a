# Thin wrapper around CMake. `make run` and `make test` are the two commands of the README.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# The test binaries whose tests hand results from real second threads to the main thread.
TSAN_TESTS ?= test_kvlib_online test_kvlib_ads test_kvlib_core test_config_server test_server_http test_server_store test_server_api test_server_program test_server_e2e
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure run test test-asan test-tsan bench fuzz format clean install deb test-package

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps server

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

run: all
	$(BUILD)/bin/quarn --data $(BUILD)/data $(ARGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_TSAN=ON > /dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" \
		ctest --output-on-failure -j $(JOBS) -L '^($(shell echo $(TSAN_TESTS) | tr ' ' '|'))$$'

# make install PREFIX=/usr/local DESTDIR=: the game (program, data, desktop entry, icons, metadata, manual
# page) and the game server (quarn-server, quarn-config-server, their achievements and manual pages).
PREFIX ?= /usr/local
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

deb: all
	@scripts/install-deps server package
	scripts/make-deb $(BUILD) $(BUILD)/deb

test-package: deb
	scripts/test-package $(BUILD)

bench: all
	$(BUILD)/bin/quarn-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Screenshots of the real game into docs/screenshots/ (its scripts/ says what is shown), from a fresh save;
# the same pictures in French into docs/screenshots/fr/; the game online against a real quarn-server
# into their online/.
.PHONY: screenshots
screenshots: configure
	@scripts/install-deps screenshots
	cmake --build $(BUILD) -j $(JOBS) --target quarn quarn_data quarn-server quarn-tool
	scripts/screenshots $(BUILD) docs/screenshots en
	scripts/screenshots $(BUILD) docs/screenshots/fr fr
	scripts/online-screenshots $(BUILD) docs/screenshots

fuzz:
	@scripts/install-deps server fuzz
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQUARN_FUZZ=ON > /dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers build-fuzz

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz

# The web build (Emscripten from Debian): the page in $(WEB_BUILD)/, with the data of the desktop build.
# `make serve-web` serves it on 127.0.0.1:$(WEB_PORT); `make test-web` runs it in headless Chromium.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
.PHONY: web serve-web test-web
web: all
	@scripts/install-deps web
	@JOBS=$(JOBS) scripts/web-deps $(WEB_BUILD)/deps
	@scripts/web-env emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DQUARN_WEB_DATA=$(CURDIR)/$(BUILD)/data $(WEB_CMAKE_FLAGS) > /dev/null
	scripts/web-env cmake --build $(WEB_BUILD) -j $(JOBS)
	@# The application's icon, as the desktop package has it: 16 px art enlarged 12 and 32 times.
	@for size in 192 512; do $(BUILD)/bin/quarn-assets image --palette assets/palette.txt --scale $$((size / 16)) \
		assets/desktop/icon.txt $(WEB_BUILD)/link/icon-$$size.png || exit 1; done
	@# The page as deployed: hashed names, this build's service worker, .br and .gz copies.
	@scripts/web-env node scripts/web-release.js --from $(WEB_BUILD)/link --page platform/web/page \
		--icons $(WEB_BUILD)/link --music $(BUILD)/data/sounds/music.ogg --out $(WEB_BUILD)

serve-web: web
	node scripts/serve-web.js $(WEB_BUILD) $(WEB_PORT)

# `make serve-online`: the game server with its embedded store ($(BUILD)/online/quarn.db) and the web
# page on one origin, http://127.0.0.1:$(ONLINE_PORT)/.
ONLINE_PORT ?= 8080
.PHONY: serve-online
serve-online: web
	$(BUILD)/bin/quarn-server --data $(BUILD)/online --web $(WEB_BUILD) --listen 127.0.0.1:$(ONLINE_PORT)

test-web: web
	@scripts/install-deps web
	scripts/test-web $(BUILD) $(WEB_BUILD)
