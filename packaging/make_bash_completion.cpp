// Writes charcell-cli's bash completion into the file named by its argument;
// the build runs it, and the completion is installed from there.

#include "cli/BashCompletion.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-bash-completion FILE\n";
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << charcell::BashCompletion();
  file.close();
  if (!file) {
    std::cerr << "make-bash-completion: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
