// The registration of every puzzle class with the library, in the order the library lists them.
// Static self-registration would be dropped by the linker, so the program, the command-line
// tool and the tests call RegisterPuzzleClasses once before they load a puzzle.
#pragma once

// Registers TPuzzle and the special classes; calling it again registers nothing twice.
void RegisterPuzzleClasses();
