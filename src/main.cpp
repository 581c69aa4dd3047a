/*
 * Hands the process arguments to the shell and returns its exit code.
 */
#include "shell/app_main.hpp"

int main(int argc, char** argv) { return kelu::shell::run(argc, argv); }
