// Writes the arena's pictures into the sample work directory. Usage: make_arena_pictures DIR
#include <cstdio>

#include <tools/sample/arenapictures.h>

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: make_arena_pictures DIRECTORY\n");
        return 2;
    }
    std::string error;
    if(!arenapictures::write(argv[1], error)) {
        std::fprintf(stderr, "make_arena_pictures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
