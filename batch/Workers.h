#pragma once

namespace charcell {

// Each worker may hold a picture at the decoders' pixel limit (about 100 MB);
// more workers than this buy no speed and only risk the machine's memory.
inline constexpr unsigned kMaxJobs = 64;

// The workers a batch runs on when asked for `jobs`: 0 for one a core, and
// never more than kMaxJobs.
unsigned WorkerCount(unsigned jobs);

}  // namespace charcell
