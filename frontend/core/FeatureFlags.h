#pragma once
// Feature flags: empty marker files "<name>.bat" in bat_path whose presence switches a
// behaviour. Each flag is one program-wide atomic int named after its file: start-up and a
// shop change set them all, the watcher re-reads its subset, any thread may read them.
#include <atomic>

struct FeatureFlags {
  std::atomic<int> oldsys{0};
  std::atomic<int> debug{0};
  std::atomic<int> printone{1};  // 1 while printone.bat is absent
  std::atomic<int> printsum{1};  // 1 while printsum.bat is absent
  std::atomic<int> prindept{0};
  std::atomic<int> loginone{0};
  std::atomic<int> prnedcut{0};
  std::atomic<int> kindfood{0};
  std::atomic<int> oldtruec{0};
  std::atomic<int> agiouser{0};
  std::atomic<int> agioname{0};
  std::atomic<int> nobillno{0};
  std::atomic<int> cookroom{0};
  std::atomic<int> fourname{0};
  std::atomic<int> demo{0};
  std::atomic<int> noavoid{0};
  std::atomic<int> cutfloor{0};
  std::atomic<int> faster{0};
  std::atomic<int> press5{0};
  std::atomic<int> press9{0};
  std::atomic<int> invoice{0};
  std::atomic<int> lptbill{0};
  std::atomic<int> printime{0};
  std::atomic<int> addspace{0};
  std::atomic<int> fooditem{0};
  std::atomic<int> jcy{0};
  std::atomic<int> oldneed{0};
  std::atomic<int> print{0};
  std::atomic<int> sqn{0};
  std::atomic<int> single{0};
  std::atomic<int> vuzariv{0};  // looked for in the program folder only
  std::atomic<int> trunprt{0};
  std::atomic<int> zjfood{0};
  std::atomic<int> account{0};
  std::atomic<int> bigmoney{0};
  std::atomic<int> fristjcy{0};
  std::atomic<int> nofdisp{0};
  std::atomic<int> loteat{0};
  std::atomic<int> rf10{0};
  std::atomic<int> quick{0};
  // The food-button grid's mode number (mode6..mode3.bat; the lowest present wins).
  std::atomic<int> mode_no{5};
  // How many times kitchen tickets print on the bill printer (locanum1/3/4.bat; the
  // last present wins; start-up sets 2 before the flags are read).
  std::atomic<int> copy_count{2};
};

extern FeatureFlags feature;

// Tests every flag file again and stores the flags. With rereadOnly only the flags the
// watcher re-reads while check.bat exists (including the mode number).
void ReadFeatureFlags(bool rereadOnly);
