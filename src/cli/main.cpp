// quorvex-cli: the headless face of the core. Subcommands arrive with the layers they need.
#include <cstring>
#include <iostream>
#include <string>

namespace {

void PrintUsage(std::ostream& Out) {
  Out << "Usage: quorvex-cli [--help] [--version] <command> [options]\n"
         "\n"
         "The headless tool of Quorvex, the 3D twisty-puzzle simulator.\n"
         "\n"
         "Commands available in this build:\n"
         "  (none yet: puzzle loading, turning and rendering commands come with their layers)\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(std::cout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::cout << "quorvex-cli " << QUORVEX_VERSION << "\n";
    return 0;
  }
  std::cerr << "quorvex-cli: unknown command '" << argv[1] << "'\n";
  PrintUsage(std::cerr);
  return 2;
}
