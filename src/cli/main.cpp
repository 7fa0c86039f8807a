// quorvex-cli: the headless face of the core, for puzzle authors, tests and benchmarks.
// Exit codes: 0 success, 1 a failed operation, 2 a usage error.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/cliCommon.h"
#include "cli/cliHeap.h"
#include "geometry/uUtils.h"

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
                "whether it is solved, the undo, redo and mark counts, and the permutation model: the number of\n"
                "positions and of basic turns, or why the puzzle has no model. Each axis also shows its direction and\n"
                "the distances of its cutting planes. The load's own log lines and warnings go to standard error\n"
                "(with --json also into \"log\"), and a document that builds no parts is warned about."}},
      {"check", {cli::RunCheck, "check PATH... [--json]",
                 "Loads every .xml under the paths (recursively); prints one line per file, ok or the error.\n"
                 "The load's log lines and warnings go to standard error (with --json also into \"log\").\n"
                 "Exit code 1 when any file failed."}},
      {"play", {cli::RunPlay, "play FILE STEP... [--seed N] [--json]",
                "Loads FILE, runs the steps in order and prints the state after each (solved, undo, redo and\n"
                "mark counts, and a digest of all vertex positions rounded to 1e-6). Steps:\n"
                "  turn AXIS LAYERS ANGLE     a macro turn: LAYERS like '0;2-3', ANGLE an expression ('pi/2');\n"
                "                             both see the script's constants only, whatever the file; a layer\n"
                "                             that does not exist is an error\n"
                "  rotate AXIS LAYERS ANGLE   a checked turn; whole-puzzle turns are refused\n"
                "                             for both: an ANGLE the layers cannot stop at is an error (exit 1),\n"
                "                             never a turn that leaves them across the others; an expression\n"
                "                             with blanks is one word, quoted ('pi / 2')\n"
                "  undo [N], redo [N]         N from 0 to 2147483647\n"
                "  mark, undo-to-mark\n"
                "  scramble                   the definition's \"Scramble\" macro, else the puzzle's own\n"
                "  random-scramble            a position drawn at random from all positions, reached by moves\n"
                "                             (puzzles with a permutation model only; see info)\n"
                "  macro \"NAMES\"              named macros of the definition file; a name without a macro is\n"
                "                             an error (exit 1)\n"
                "  moves \"SEQUENCE\"           moves in the puzzle's notation, e.g. \"R U R' U'\" or \"(A0+ 2A1-')3\"\n"
                "  save FILE                  .cub or .xml by extension\n"
                "--seed N (0 to 4294967295) makes scrambles repeatable."}},
      {"lint", {cli::RunLint, "lint PATH... [--json]",
                "Loads every .xml under the paths and warns about what authors get wrong, each warning with its\n"
                "file and, where one element is to blame, its line: load errors and the load's own warnings, not\n"
                "solved as loaded, coloured faces that can never be seen, faces without area, parts no turn moves,\n"
                "an axis whose step jumbles the puzzle, public macros and Scramble that fail or change nothing, a\n"
                "radius outside 0.8 to 1.05, unknown elements and attributes, and include files (.inc) under the\n"
                "paths that no document reads. A comment <!-- lint: CHECK: reason --> in a document marks a\n"
                "warning as intended. Exit code 1 when there is any warning."}},
      {"new", {cli::RunNew, "new KIND FILE [--layers N] [--sides N] [--force]",
               "Writes a commented starting document: KIND cube (N layers, 2 to 12, default 3), prism (N sides,\n"
               "3 to 12, default 6), dodecahedron, tetrahedron or octahedron, each cut into turning layers with a\n"
               "Scramble macro. An existing FILE is kept unless --force."}},
      {"scramble", {cli::RunScramble,
                    "scramble FILE [--count N] [--seed N] [--table-memory MB] [--table-time SECONDS] [--json]",
                    "Prints N (default 1) random-state scrambles of a puzzle with a permutation model, one a line:\n"
                    "move sequences in the puzzle's notation that reach a position drawn at random from all its\n"
                    "positions. --seed N (0 to 4294967295) repeats them. The solver's tables may take 1024 MB and\n"
                    "60 s by default (--table-memory, --table-time); a puzzle that needs more is too big for the\n"
                    "solver: nothing is printed and the exit code is 1."}},
      {"solve", {cli::RunSolve, "solve FILE [STEP...] [--seed N] [--table-memory MB] [--table-time SECONDS] [--json]",
                 "Loads FILE, runs the play steps (see play --help) and prints a move sequence that takes the\n"
                 "puzzle back to solved (up to a whole-puzzle rotation), its length in moves, the time the\n"
                 "solving took and the time the solver took to build. Puzzles with a permutation model only.\n"
                 "The solver's tables have the budget of scramble's."}},
      {"convert", {cli::RunConvert, "convert IN OUT", "Converts between .xml and .cub by extension."}},
      {"script", {cli::RunScriptCommand, "script [--file F | TEXT] [--json]",
                  "Runs a script on the shared interpreter (constants defined) and prints the variables sorted\n"
                  "by name with their kind and value, or the error code, message and line (exit code 1).\n"
                  "F must be a regular file."}},
      {"eval", {cli::RunEval, "eval EXPR",
                "Prints the value of a numeric expression; one that is infinite or no number fails."}},
      {"library", {cli::RunLibrary,
                   "library [--dir D] [--filter TEXT] [--tag WORD]... [--sort MODE] [--checkfileage] [--json]",
                   "Scans the \"Puzzles\" and \"new\" folders of a program folder (default: the tool's own) as the\n"
                   "program does, cache included, and lists the entries (--json: with their tags). MODE: name,\n"
                   "aliases, class, menu, file, inventor, programmer, added. D must be a folder holding\n"
                   "\"Puzzles\" or \"new\". Each --tag must match: KIND:VALUE that tag (shape:cube), a bare WORD\n"
                   "any tag value or free tag (cube, 3, classic).\n"
                   "A damaged cache is kept as \"Puzzles.cache.bad\", with a warning on standard error."}},
      {"solves", {cli::RunSolves,
                  "solves [--db FILE] [--puzzle NAME] [--session NAME] [--json]\n"
                  "       solves import FILE.csv [--db FILE]\n"
                  "       solves export FILE.csv [--db FILE] [--puzzle NAME] [--session NAME]",
                  "Lists the recorded solves per session and puzzle with their statistics: count, DNFs, best,\n"
                  "worst, mean, deviation and the current and best averages of 5, 12, 50 and 100 (the best and\n"
                  "worst 5 % dropped, at least one each). FILE is the program's own \"solves.db\" by default.\n"
                  "import adds the rows of a CSV file (solves already in the database are skipped; a bad row\n"
                  "is named by its line and nothing is imported); export writes the solves chosen to one.\n"
                  "The CSV has a header row: date,puzzle,session,time_ms,penalty,moves,scramble,solution\n"
                  "(penalty empty, +2 or DNF; times in milliseconds, penalty not included)."}},
#if defined(QUORVEX_HAVE_RENDER) || defined(QUORVEX_RENDER_PROGRAM)
#ifdef QUORVEX_HAVE_RENDER
      {"render", {cli::RunRender,
#else
      // Handed to the render program before the table is asked (StartRenderProgram).
      {"render", {nullptr,
#endif
                  "render FILE -o OUT [--engine bsp|zbuffer|opengl] [--size WxH] [--zangle D --xangle D]\n"
                  "       [--zoom Z] [--lighting N] [--antialias] [--axes] [--steps \"STEP...\"] [--seed N]\n"
                  "       [--dir D]",
                  "Paints FILE into a picture (.bmp, .png, .jpg or .gif by the extension of OUT). A definition\n"
                  "(.xml) is first turned as the program shows it: --zangle degrees about Z (default -30), then\n"
                  "--xangle about X (default 20). --steps runs play steps first (see play --help; --seed N makes\n"
                  "scrambles repeatable). The default size is 640x480. --zoom gives the pixels per unit at the\n"
                  "program's viewer distance (above 0, at most 1000000); without it the view is fitted to the\n"
                  "puzzle. --lighting 0..10 (default 5); --antialias smooths the edges; --axes draws the axes,\n"
                  "their cutting planes and the axis numbers at both ends (\"0+\" where axis 0 points). A\n"
                  "definition's own start view (Interface/StartView) serves unless --zangle or --xangle is given.\n"
                  "--steps takes the steps of play, quoted as play's are in a shell: \"turn 2 '0;4' pi/2\".\n"
                  "--dir D looks for the document's textures in the program folder D first."}},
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

#ifdef QUORVEX_RENDER_PROGRAM
// The render command lives in a program of its own that takes the same command line: beside this
// one in a build tree or a one-folder copy, in ../libexec/ of an installed system (from where the
// shared data is ../share/quorvex/ as from bin/).
int StartRenderProgram(char** argv) {
  std::error_code Error;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  if (Error) {
    std::cerr << "quorvex-cli render: cannot tell where quorvex-cli is (/proc/self/exe: " << Error.message() << ")\n";
    return cli::kFailed;
  }
  const std::filesystem::path Dir = Self.parent_path();
  const std::filesystem::path Candidates[] = {Dir / QUORVEX_RENDER_PROGRAM,
                                              Dir.parent_path() / "libexec" / QUORVEX_RENDER_PROGRAM};
  for (const std::filesystem::path& Program : Candidates) {
    if (::access(Program.c_str(), X_OK) != 0) continue;
    std::string Name = Program.string();
    argv[0] = Name.data();
    ::execv(Program.c_str(), argv);
    std::cerr << "quorvex-cli render: cannot start " << Program.string() << ": " << std::strerror(errno) << "\n";
    return cli::kFailed;
  }
  std::cerr << "quorvex-cli render: the picture program is missing: neither " << Candidates[0].string() << " nor "
            << Candidates[1].string() << " exists\n";
  return cli::kFailed;
}
#endif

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
#ifdef QUORVEX_RENDER_PROGRAM
  if (Args[0] == "render") return StartRenderProgram(argv);
#endif
  cli::PrepareHeap();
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
  // The core's warnings (a damaged library cache, a cache that cannot be written) are for the
  // user; standard error keeps them out of the data on standard output.
  TUtils::SetWarningHandler([](const std::string& Message) { std::cerr << "quorvex-cli: warning: " << Message << "\n"; });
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
