#include <cstdio>

int main() {
    std::printf("Loamline %s: a physics mountain-bike freeride game.\n", LOAMLINE_VERSION);
    return 0;
}
