// quorvex-cli: the headless face of the core, for puzzle authors, tests and benchmarks.
// Exit codes: 0 success, 1 a failed operation, 2 a usage error.
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/cliCommon.h"

namespace {

struct TCommand {
  int (*Run)(cli::TArgs, std::ostream&);
  const char* Usage;
  const char* Help;
};

const std::map<std::string, TCommand>& Commands() {
  static const std::map<std::string, TCommand> kCommands = {
      {"info", {cli::RunInfo, "info FILE [--json]",
                "Loads a definition (.xml) or saved state (.cub) by its class and prints its name, class, file,\n"
                "parts, coloured faces, axes with their layers, turning angles and move names, macros, the solved rule,\n"
                "whether it is solved, and the undo, redo and mark counts."}},
      {"check", {cli::RunCheck, "check PATH... [--json]",
                 "Loads every .xml under the paths (recursively); prints one line per file, ok or the error.\n"
                 "Exit code 1 when any file failed."}},
      {"play", {cli::RunPlay, "play FILE STEP... [--seed N] [--json]",
                "Loads FILE, runs the steps in order and prints the state after each (solved, undo, redo and\n"
                "mark counts, and a digest of all vertex positions rounded to 1e-6). Steps:\n"
                "  turn AXIS LAYERS ANGLE     a macro turn: LAYERS like '0;2-3', ANGLE an expression ('pi/2')\n"
                "  rotate AXIS LAYERS ANGLE   a checked turn; whole-puzzle turns are refused\n"
                "  undo [N], redo [N], mark, undo-to-mark\n"
                "  scramble                   the definition's \"Scramble\" macro, else the puzzle's own\n"
                "  macro \"NAMES\"              named macros of the definition file\n"
                "  moves \"SEQUENCE\"           moves in the puzzle's notation, e.g. \"R U R' U'\" or \"(A0+ 2A1-')3\"\n"
                "  save FILE                  .cub or .xml by extension\n"
                "--seed N makes scrambles repeatable."}},
      {"convert", {cli::RunConvert, "convert IN OUT", "Converts between .xml and .cub by extension."}},
      {"script", {cli::RunScriptCommand, "script [--file F | TEXT] [--json]",
                  "Runs a script on the shared interpreter (constants defined) and prints the variables sorted\n"
                  "by name with their kind and value, or the error code, message and line (exit code 1)."}},
      {"eval", {cli::RunEval, "eval EXPR", "Prints the value of a numeric expression."}},
      {"library", {cli::RunLibrary, "library [--dir D] [--filter TEXT] [--sort MODE] [--checkfileage] [--json]",
                   "Scans the \"Puzzles\" and \"new\" folders of a program folder (default: the tool's own) as the\n"
                   "program does, cache included, and lists the entries. MODE: name, aliases, class, menu,\n"
                   "file, inventor, programmer, added."}},
#ifdef QUORVEX_HAVE_RENDER
      {"render", {cli::RunRender,
                  "render FILE -o OUT [--engine bsp|zbuffer|opengl] [--size WxH] [--zangle D --xangle D]\n"
                  "       [--zoom Z] [--lighting N] [--antialias] [--axes] [--steps \"STEP...\"] [--seed N]",
                  "Paints FILE into a picture (.bmp, .png, .jpg or .gif by the extension of OUT). A definition\n"
                  "(.xml) is first turned as the program shows it: --zangle degrees about Z (default -30), then\n"
                  "--xangle about X (default 20). --steps runs play steps first (see play --help; --seed N makes\n"
                  "scrambles repeatable). The default size is 640x480. --zoom gives the pixels per unit at the\n"
                  "program's viewer distance; without it the view is fitted to the puzzle. --lighting 0..10\n"
                  "(default 5); --antialias smooths the edges; --axes draws the axes and their cutting planes."}},
#endif
  };
  return kCommands;
}

void PrintUsage(std::ostream& Out) {
  Out << "Usage: quorvex-cli COMMAND [options]   (quorvex-cli COMMAND --help for details)\n\n"
         "The headless tool of Quorvex, the 3D twisty-puzzle simulator.\n\nCommands:\n";
  for (const auto& [Name, C] : Commands()) Out << "  " << C.Usage << "\n";
  Out << "  --version\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  if (Args.empty() || Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help") {
    PrintUsage(std::cout);
    return Args.empty() ? cli::kUsage : cli::kOk;
  }
  if (Args[0] == "--version") {
    std::cout << "quorvex-cli " << QUORVEX_VERSION << "\n";
    return cli::kOk;
  }
  const auto It = Commands().find(Args[0]);
  if (It == Commands().end()) {
    std::cerr << "quorvex-cli: unknown command '" << Args[0] << "'\n";
    PrintUsage(std::cerr);
    return cli::kUsage;
  }
  const TCommand& Command = It->second;
  cli::TArgs Rest(std::vector<std::string>(Args.begin() + 1, Args.end()));
  if (Rest.Flag("help") || Rest.Flag("h")) {
    std::cout << "Usage: quorvex-cli " << Command.Usage << "\n\n" << Command.Help << "\n";
    return cli::kOk;
  }
  try {
    return Command.Run(std::move(Rest), std::cout);
  } catch (const cli::TUsageError& E) {
    std::cerr << "quorvex-cli " << It->first << ": " << E.Message << "\nUsage: quorvex-cli " << Command.Usage << "\n";
    return cli::kUsage;
  } catch (const std::exception& E) {
    std::cerr << "quorvex-cli " << It->first << ": " << E.what() << "\n";
    return cli::kFailed;
  }
}
