# The build that engine-testing frameworks (OpenBench) run at the root of the sources:
#
#   make -j EXE=name [CXX=compiler]
#
# configures CMake in build-make/ (Release, without tests and benchmarks), builds the engine and
# copies it to `name`; `./name bench` then prints the strong search's signature, its last line
# "N nodes M nps". The engine looks for its opening book, Book.dat, in the current folder and
# beside itself: the copy plays without the book unless build-make/Book.dat is put beside it
# (the benchmark needs none). Every other build goes through CMake directly (README).
EXE ?= quorlin
BUILD ?= build-make
CMAKE ?= cmake
root := $(dir $(abspath $(lastword $(MAKEFILE_LIST))))

.PHONY: all clean
all:
	$(CMAKE) -S $(root) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=OFF -DQUORLIN_BENCH=OFF \
	  -DCMAKE_CXX_COMPILER=$(CXX)
	+$(CMAKE) --build $(BUILD) --target quorlin
	cp $(BUILD)/quorlin $(EXE)

clean:
	rm -rf $(BUILD)
