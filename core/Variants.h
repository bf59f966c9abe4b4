#pragma once
// The search patterns of the CPU benchmark's text-search test.
#include <array>
#include <string>
#include <vector>

class Variants {
 public:
  static std::vector<std::string> variantsCopy() {
    static constexpr std::array<const char*, 9> patterns{
        "agggtaaa|tttaccct",         "[cgt]gggtaaa|tttaccc[acg]", "a[act]ggtaaa|tttacc[agt]t",
        "ag[act]gtaaa|tttac[agt]ct", "agg[act]taaa|ttta[agt]cct", "aggg[acg]aaa|ttt[cgt]ccct",
        "agggt[cgt]aa|tt[acg]accct", "agggta[cgt]a|t[acg]taccct", "agggtaa[cgt]|[acg]ttaccct"};
    return {patterns.begin(), patterns.end()};
  }
};

// The choices offered for fields that name a mark type.
class SelectiveStringTagsContainer {
 public:
  static constexpr std::array<const char*, 6> MarkType{"None", "Pickup", "Kill", "Enter", "Exit", "Use"};
};
