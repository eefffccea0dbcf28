#include "object_files.h"

#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "harness.h"

namespace harness {

namespace {

// A command whose program this machine lacks comes back empty.
std::vector<std::string> resolved(std::vector<std::string> command)
{
    command[0] = find_program(command[0]);
    if (command[0].empty())
        command.clear();
    return command;
}

} // namespace

std::vector<Driver> drivers()
{
    const std::string target = ORVANTA_TARGET;
    std::vector<Driver> found;
    if (target.empty()) {
        found.push_back({"cc", resolved({"cc"}), resolved({"c++"})});
        found.push_back({"clang", resolved({"clang"}), resolved({"clang++"})});
    } else {
        found.push_back({"gcc", resolved({target + "-gcc"}), resolved({target + "-g++"})});
        found.push_back(
            {"clang", resolved({"clang", "--target=" + target}), resolved({"clang++", "--target=" + target})});
    }
    return found;
}

void PrintTo(const Driver &driver, std::ostream *os) { *os << driver.name; }

std::string bytecode_sections(const std::string &file)
{
    Outcome readelf = run({find_program("readelf"), "-S", "-W", file});
    if (readelf.exit_code != 0)
        return "not ELF";
    // Section lines read "[ n] name type ...".
    std::string found;
    std::istringstream lines(readelf.out);
    for (std::string line; std::getline(lines, line);) {
        auto close = line.find(']');
        if (line.find('[') == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 1));
        std::string name;
        fields >> name;
        if (name.starts_with(".gnu.lto_") || name == ".llvmbc" || name == ".llvm.lto")
            found += name + "\n";
    }
    return found;
}

namespace {

// Relocation types that put an absolute address into code, on the architectures
// the project is built for.
bool absolute(const std::string &type)
{
    static const std::string types = " R_X86_64_8 R_X86_64_16 R_X86_64_32 R_X86_64_32S R_X86_64_64" // x86-64
                                     " R_386_8 R_386_16 R_386_32"                                   // i386
                                     " R_ARM_ABS32 R_ARM_MOVW_ABS_NC R_ARM_MOVT_ABS"                // 32-bit ARM
                                     " R_ARM_THM_MOVW_ABS_NC R_ARM_THM_MOVT_ABS"                    // Thumb
                                     " R_AARCH64_ABS16 R_AARCH64_ABS32 R_AARCH64_ABS64"             // AArch64
                                     " R_AARCH64_MOVW_UABS_G0 R_AARCH64_MOVW_UABS_G0_NC"
                                     " R_AARCH64_MOVW_UABS_G1 R_AARCH64_MOVW_UABS_G1_NC"
                                     " R_AARCH64_MOVW_UABS_G2 R_AARCH64_MOVW_UABS_G2_NC R_AARCH64_MOVW_UABS_G3"
                                     " R_390_8 R_390_12 R_390_16 R_390_20 R_390_32 R_390_64"              // IBM Z
                                     " R_RISCV_32 R_RISCV_64 R_RISCV_HI20 R_RISCV_LO12_I R_RISCV_LO12_S " // RISC-V
        ;
    return types.find(" " + type + " ") != std::string::npos;
}

// The linkers of AArch64 and IBM Z make no copy of another object's data in a
// position-independent executable, so there code that reaches a symbol it does
// not define other than through the procedure linkage table (calls) or the
// global offset table is tied to a fixed address too.
bool direct_to_another_unit(const std::string &type, const std::string &symbol, const std::set<std::string> &undefined)
{
    if (!(type.starts_with("R_AARCH64_") || type.starts_with("R_390_")) || !undefined.contains(symbol))
        return false;
    for (const char *way : {"PLT", "GOT", "CALL", "JUMP"})
        if (type.find(way) != std::string::npos)
            return false;
    return true;
}

// The names of the symbols an object file uses but does not define.
std::set<std::string> undefined_symbols(const std::string &file)
{
    Outcome nm = run({find_program("nm"), "-u", "-P", file});
    if (nm.exit_code != 0)
        throw std::runtime_error("nm " + file + ": " + nm.err);
    std::set<std::string> names;
    std::istringstream lines(nm.out);
    for (std::string name, rest; lines >> name && std::getline(lines, rest);)
        names.insert(name);
    return names;
}

} // namespace

std::string position_dependent_relocations(const std::string &file)
{
    Outcome readelf = run({find_program("readelf"), "-r", "-W", file});
    if (readelf.exit_code != 0)
        throw std::runtime_error("readelf " + file + ": " + readelf.err);
    std::set<std::string> undefined = undefined_symbols(file);
    // Sections read "Relocation section '.rela.text' at offset ...", entries
    // "Offset Info Type Sym.Value Sym.Name + Addend".
    std::string found;
    bool code = false;
    std::istringstream lines(readelf.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Relocation section '")) {
            std::string section = line.substr(20, line.find('\'', 20) - 20);
            code = section.starts_with(".rela.text") || section.starts_with(".rel.text");
            continue;
        }
        std::istringstream fields(line);
        std::string offset, info, type, value, symbol;
        if (!code || !(fields >> offset >> info >> type))
            continue;
        fields >> value >> symbol;
        if (absolute(type) || direct_to_another_unit(type, symbol, undefined))
            found += line + "\n";
    }
    return found;
}

namespace {

// The names of the hidden symbols that are defined in a section of a COMDAT
// group, from readelf's section groups and symbol table.
std::set<std::string> hidden_comdat_symbols(const std::string &file)
{
    Outcome groups = run({find_program("readelf"), "-g", "-W", file});
    Outcome table = run({find_program("readelf"), "-s", "-W", file});
    if (groups.exit_code != 0 || table.exit_code != 0)
        throw std::runtime_error("readelf " + file + ": " + groups.err + table.err);
    // Group members read "[    6]   .text.__x86.get_pc_thunk.bx".
    std::set<std::string> grouped;
    std::istringstream members(groups.out);
    for (std::string line; std::getline(members, line);) {
        auto open = line.find_first_not_of(' ');
        auto close = line.find(']');
        if (open == std::string::npos || line[open] != '[' || close == std::string::npos)
            continue;
        std::string index = line.substr(open + 1, close - open - 1);
        index.erase(0, index.find_first_not_of(' '));
        if (!index.empty() && std::isdigit(static_cast<unsigned char>(index[0])) != 0)
            grouped.insert(index);
    }
    // Symbols read "Num: Value Size Type Bind Vis Ndx Name".
    std::set<std::string> hidden;
    std::istringstream symbols(table.out);
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string num, value, size, type, bind, vis, ndx, name;
        if (fields >> num >> value >> size >> type >> bind >> vis >> ndx >> name && num.ends_with(':') &&
            vis == "HIDDEN" && grouped.contains(ndx))
            hidden.insert(name);
    }
    return hidden;
}

} // namespace

std::vector<std::string> build_folders_named(const std::string &file)
{
    std::string bytes = file_text(file);
    std::string build = std::filesystem::path(ORVANTA_BIN_DIR).parent_path().string();
    std::vector<std::string> named;
    for (const std::string &folder : {std::string(ORVANTA_SOURCE_DIR), build})
        if (bytes.find(folder) != std::string::npos)
            named.push_back(folder);
    return named;
}

std::map<std::string, char> defined_symbols(const std::string &file)
{
    Outcome nm = run({find_program("nm"), "-g", "--defined-only", "-P", file});
    if (nm.exit_code != 0)
        throw std::runtime_error("nm " + file + ": " + nm.err);
    std::set<std::string> helpers = hidden_comdat_symbols(file);
    // Lines of the form "name type value size".
    std::map<std::string, char> symbols;
    std::istringstream lines(nm.out);
    for (std::string name, type, rest; lines >> name >> type && std::getline(lines, rest);) {
        bool reserved = name.starts_with("__") || name.starts_with('.');
        if (!(reserved && helpers.contains(name)))
            symbols[name] = type[0];
    }
    return symbols;
}

} // namespace harness
