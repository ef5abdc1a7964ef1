// Builds a material data file from its text table: make_kmf <table.txt> <out.kmf>
#include "data/kmfwriter/KmfWriter.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_kmf <table.txt> <out.kmf>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_kmf: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        kv::kmf::writeMaterialFile(argv[2], kv::kmf::parseMaterialTable(text.str()));
    } catch (const std::exception& e) {
        std::cerr << "make_kmf: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
