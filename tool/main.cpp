#include "run.hpp"

int main(int argc, char** argv) { return runOrbsum(argc, argv); }
