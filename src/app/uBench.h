// The timing harness behind "quorvex --bench": start-up to the first painted frame, and the
// time from a mouse move during a layer drag to the repainted frame on the 7x7x7 cube.
#pragma once

class QApplication;

// Prints both figures to standard output; returns the process exit code.
int RunBench(QApplication& App);
