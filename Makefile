# make run: install what is missing, build, start the pet on the X display.
# make test: install what is missing, build, run every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DMOXTAIL_WERROR=ON
endif

.PHONY: all deps build web native run test test-native test-web test-e2e bench clean format-check

all: build

deps:
	@tools/install-deps.sh

web: deps
	cd web && npm run --silent build

native: deps
	cmake -S . -B $(BUILD) -G Ninja -DMOXTAIL_WEB_DIST=$(CURDIR)/web/dist $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build: web native

# The native build embeds the pages, so they are built first.
native: web

run: build
	tools/run.sh $(BUILD)/src/main/moxtail

test: build format-check
	tools/run-tests.sh $(BUILD)

bench: build
	tools/bench.sh $(BUILD)

format-check: deps
	clang-format --dry-run --Werror $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h')

clean:
	rm -rf $(BUILD) web/dist
