// The timing harness behind "quorvex --bench [document...]": start-up to the first painted
// frame, then for the shipped 7x7x7 and each document named after the switch the load, the time
// from a mouse move during a layer drag to the repainted frame, and the resident memory.
#pragma once

#include <QStringList>

class QApplication;

// Prints the figures to standard output; returns the process exit code.
int RunBench(QApplication& App, const QStringList& Documents);
