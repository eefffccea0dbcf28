// Reads the object units and programs the build delivers, through binutils
// (nm, readelf) as a user would, for what another unit or a compiler driver
// will find in them.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace harness {

// A compiler driver that a user of the object units may link them with, for the
// architecture the build targets: its C and C++ commands (the program's full
// path and its first arguments), or empty commands when it is not installed.
struct Driver {
    std::string name;
    std::vector<std::string> c;
    std::vector<std::string> cxx;
};

// The system's cc and c++ and clang's, or on a cross build the target's gcc and
// g++ and clang aimed at the target.
std::vector<Driver> drivers();
void PrintTo(const Driver &driver, std::ostream *os);

// The sections of an object file that hold compiler bytecode for link-time
// optimisation instead of machine code, one name per line; "not ELF" when the
// file is not an ELF object at all (as LLVM bitcode is not).
std::string bytecode_sections(const std::string &file);

// The relocations of an object file's code that tie it to fixed addresses, one
// per line as readelf shows them: absolute addresses, and on AArch64 and IBM Z
// direct references to another unit's symbols. A driver that makes position-
// independent executables (as most now do by default) refuses such code; code
// without them links into any program.
std::string position_dependent_relocations(const std::string &file);

// The folders of this build (the sources and the build) that a file names; an
// object unit handed to others must name none.
std::vector<std::string> build_folders_named(const std::string &file);

// The external symbols an object file or program defines that another unit could
// be bound to, each with its nm type letter (T code, D initialised data, B
// zero-filled data, ...). A compiler's own helper is left out: a hidden symbol
// with a reserved name, defined in a COMDAT group, which every unit that needs
// it carries and the linker keeps once (i386's __x86.get_pc_thunk.bx, say).
std::map<std::string, char> defined_symbols(const std::string &file);

} // namespace harness
