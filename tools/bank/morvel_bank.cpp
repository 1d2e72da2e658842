// morvel-bank: lists a bank file and checks it as the effect would, or
// builds one from a text source.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bank/bank_dump.h"
#include "bank/bank_source.h"
#include "bank/bank_writer.h"

namespace {

const char kUsage[] =
    "usage: morvel-bank dump FILE\n"
    "       morvel-bank build SOURCE OUT\n"
    "\n"
    "dump   lists the header and every program's name and values of the bank FILE,\n"
    "       and says why the effect would refuse it (exit status 1).\n"
    "build  writes the bank OUT from the text SOURCE: one block per program,\n"
    "       '[Name]' (at most 23 characters) and then 'Parameter = value' lines\n"
    "       (values 0..1); values not given keep their defaults; '#' starts a comment.\n"
    "       The bank is big-endian, version 1, plug-in ID 'LKHM', plug-in version 1.\n";

// Exit status 1 means the command was understood but the work failed, while usageError's 2 means
// the command line was wrong, so a script can tell them apart. Both write to stderr and leave
// stdout to the listing.
int fail(const std::string& reason) {
  std::fprintf(stderr, "morvel-bank: %s\n", reason.c_str());
  return 1;
}

int usageError(const std::string& reason) {
  std::fprintf(stderr, "morvel-bank: %s (see morvel-bank --help)\n", reason.c_str());
  return 2;
}

int dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(path + ": cannot open: " + std::strerror(errno));
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return fail(path + ": cannot read");
  const BankListing listing = listBank(file);
  // The listing goes out before the fault is looked at, so a refused bank still shows what
  // listBank could make of it, with the reason following on stderr.
  std::fputs(listing.text.c_str(), stdout);
  if (!listing.fault.empty()) return fail(path + ": not a valid bank: " + listing.fault);
  return 0;
}

int build(const std::string& sourcePath, const std::string& outPath) {
  std::ifstream source(sourcePath);
  if (!source) return fail(sourcePath + ": cannot open: " + std::strerror(errno));
  std::vector<BankEntry> entries;
  // Parsing and writeBank both finish in memory before OUT is opened, because opening truncates
  // it: a source with an error leaves an existing bank untouched.
  try {
    entries = parseBankSource(source);
  } catch (const BankSourceError& error) {
    return fail(sourcePath + ":" + error.what());
  }
  const std::vector<unsigned char> image = writeBank(entries);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so the single test below covers a failed open, write or
  // flush. Testing before the close could miss a full disk.
  out.close();
  if (!out) {
    std::remove(outPath.c_str());
    return fail(outPath + ": cannot write");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usageError("no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args[0] == "dump") {
    // The command itself counts in args, so 2 means dump plus one FILE, and build needs 3.
    if (args.size() != 2) return usageError("dump takes one FILE");
    return dump(args[1]);
  }
  if (args[0] == "build") {
    if (args.size() != 3) return usageError("build takes a SOURCE and an OUT file");
    return build(args[1], args[2]);
  }
  return usageError("unknown command '" + args[0] + "'");
}
