// Writes the sample's interface pictures, the arena's and the game screen's, into the sample
// work directory. Usage: make_sample_pictures DIR
#include <cstdio>

#include <tools/sample/arenapictures.h>
#include <tools/sample/gamescreenpictures.h>

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: make_sample_pictures DIRECTORY\n");
        return 2;
    }
    std::string error;
    if(!arenapictures::write(argv[1], error) ||
       !samplepictures::write(argv[1], gamescreenpictures::pictures(), error)) {
        std::fprintf(stderr, "make_sample_pictures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
