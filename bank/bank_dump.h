// A readable listing of a bank file, checked as the effect checks it.
#pragma once

#include <string>
#include <vector>

struct BankListing {
  std::string text;   // header fields and programs, readable again as a bank source
  std::string fault;  // why the effect would refuse the file; empty when it loads
};

BankListing listBank(const std::vector<unsigned char>& file);
