// Writes the example model shipped with the suite: a small electromagnet.
//
// The model itself is built in testsupport/ExampleModel.cpp.
//
//   make_example <output.kdf>
#include "testsupport/ExampleModel.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example <output.kdf>\n");
        return 2;
    }
    try {
        kv::solver::testing::exampleElectromagnet().write(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
