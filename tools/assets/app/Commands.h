#pragma once

namespace assets {

// Each takes the arguments after the subcommand name and returns the process exit code.
int RunSheet(int argc, char** argv);
int RunFont(int argc, char** argv);
int RunImage(int argc, char** argv);
int RunSound(int argc, char** argv);
int RunCheck(int argc, char** argv);
int RunContactSheet(int argc, char** argv);
int RunFontSheet(int argc, char** argv);
int RunMockups(int argc, char** argv);

} // namespace assets
