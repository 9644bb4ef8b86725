/*
 * Passes the command line to runVeltaro and returns its result as the exit code.
 */
#include "desktop/veltaro_app.h"

int main(int argc, char** argv) { return veltaro::runVeltaro(argc, argv); }
