// Cube documents of any size for the tests and the benchmarks: the shipped 7x7x7 definition with
// its layer count N changed, written into a folder of their own beside a copy of the shared
// cube building blocks it includes, so that they load exactly as the shipped one does.
#pragma once

#include <string>

// The text of the shipped 7x7x7 definition (read from SourceDir/data) with N layers per axis.
std::string CubeDocumentText(const std::string& SourceDir, int N);
// Writes Folder/Cubes/cubeN.xml (and Folder/Common/cube-box.inc once) and returns its path.
// Throws std::runtime_error naming the file that could not be read or written.
std::string WriteCubeDocument(const std::string& SourceDir, const std::string& Folder, int N);
