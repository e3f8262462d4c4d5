# The two commands of a fresh machine: `make run` and `make test`.
# Both install what is missing, configure, build and then start the game or
# run every test.

JOBS       ?= $(shell nproc)
BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
TSAN_DIR   ?= build-tsan
FUZZ_DIR   ?= build-fuzz
SDL_PREFIX := $(shell bash tools/setup.sh --print-prefix)
CONFIGURE  := cmake -G Ninja -DCMAKE_PREFIX_PATH=$(SDL_PREFIX)

.PHONY: all setup build run test approve-captures asan-build asan-test tsan-build tsan-test fuzz clean

all: build

setup:
	@bash tools/setup.sh

$(BUILD_DIR)/build.ninja: | setup
	@$(CONFIGURE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: setup $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The game runs from the installation the build packs, started by its launcher.
run: build
	@$(BUILD_DIR)/install/Quessar

test: build fuzz
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS) --timeout 600

# After an intended change of art: runs the walkthrough and the fixtures
# afresh and rewrites the approved copies of the captures that changed.
approve-captures: build
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target approve_captures

$(ASAN_DIR)/build.ninja: | setup
	@$(CONFIGURE) -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUESSAR_SANITIZE=ON >/dev/null

asan-build: setup $(ASAN_DIR)/build.ninja
	@cmake --build $(ASAN_DIR) --parallel $(JOBS)

asan-test: asan-build
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure --parallel $(JOBS) --timeout 1200

# The threads under ThreadSanitizer: the rendering tests, the threaded tests
# of the other subsystems and a mission started in a real window.
TSAN_THREADED := PreparationPixels|MusicTest|MenuCommandsTest|AppTest.TheBattlesMusic|tsan_mission_start

$(TSAN_DIR)/build.ninja: | setup
	@$(CONFIGURE) -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUESSAR_TSAN=ON >/dev/null

tsan-build: setup $(TSAN_DIR)/build.ninja
	@cmake --build $(TSAN_DIR) --parallel $(JOBS)

# The libraries of the system are not instrumented: their own locks and
# lock-free pools are invisible, so only our code's accesses are judged.
TSAN_RUN := TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1" \
	ctest --output-on-failure --no-tests=error --parallel $(JOBS) --timeout 1800

tsan-test: tsan-build
	@cd $(TSAN_DIR) && $(TSAN_RUN) -L '^render$$' && $(TSAN_RUN) -R '$(TSAN_THREADED)'

# The fuzz targets, built with clang and run for a bounded time each.
$(FUZZ_DIR)/build.ninja: | setup
	@CC=clang CXX=clang++ $(CONFIGURE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUESSAR_FUZZ=ON >/dev/null

fuzz: setup $(FUZZ_DIR)/build.ninja
	@cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target fuzz_all
	@cd $(FUZZ_DIR) && ctest --output-on-failure --parallel $(JOBS) --timeout 300

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)
