// SPDX-License-Identifier: MIT
#include "Application.h"

// Passes the arguments on unchanged; RunKalvetor's result is the exit status.
int main(int argc, char* argv[]) { return kalvetor::RunKalvetor(argc, argv); }
