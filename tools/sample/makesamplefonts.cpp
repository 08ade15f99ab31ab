// make_sample_fonts <directory>: renders the sample work directory's bitmap fonts there.
#include <cstdio>

#include <tools/sample/samplefonts.h>

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    std::string error;
    if(!samplefonts::write(argv[1], error)) {
        std::fprintf(stderr, "cannot write the sample fonts: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
