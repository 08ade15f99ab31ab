// make_sample_world <directory>: writes the sample work directory's generated world there.
#include <cstdio>

#include <tools/sample/sampleworld.h>

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    if(!sampleworld::write(argv[1])) {
        std::fprintf(stderr, "cannot write the sample world into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
