/*
 * Runs this test program by passing its arguments to batchtest::RunQtTests and returning that
 * call's result as the exit code.
 */
#include "BatchTestSupport.h"

int main(int argc, char** argv) { return batchtest::RunQtTests(argc, argv); }
