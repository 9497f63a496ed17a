// layoutcost: what the layout calculation costs as a tree grows. Trees of 1,000 and 10,000 items
// (bordered and hidden groups nested three deep, captions, separators, hosted controls) are
// built and freed item by item without an update bracket, calculated from scratch, and changed
// in one caption; prints the times (milliseconds, best of several rounds) and the ratios between
// the two sizes. The sizes are measured in turn, round by round, so that a busy moment of the
// machine falls on both rather than on one. Asserts nothing.
#include "graphics/GraphicsModule.h"
#include "layout/kwLayoutViewInfos.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "platform/Forms.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using namespace layout;

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}


struct Costs {
  double build, calculate, caption, free;
};

// Nested groups, bordered with a caption or hidden, both directions; a labeled item, a separator
// and a hosted control in turn.
class Tree {
 public:
  explicit Tree(int items) : FItems(items) {}

  // Every item parented one by one, then the first read of a size.
  double Build(TkwLayoutContainer& container) {
    const double start = Now();
    FForm = platform::Create<platform::TComponent>(nullptr);
    auto* root = platform::Create<TkwLayoutGroup>(FForm);
    root->SetAlignHorz(ahLeft);
    root->SetAlignVert(avTop);
    root->SetHidden(true);
    container.SetRoot(root);
    int made = 1;
    Fill(root, made, 0);
    container.ViewInfo();
    return Now() - start;
  }

  double Free() {
    const double start = Now();
    platform::Free(FForm);
    FForm = nullptr;
    return Now() - start;
  }

  TkwLayoutLabeledItem* Label() const { return FLabel; }

 private:
  // Below the root as many groups as it takes; in each, three groups and seven items, down to
  // groups of ten items.
  void Fill(TkwCustomLayoutGroup* parent, int& made, int depth) {
    for (int i = 0; (depth == 0 || i < 10) && made < FItems; ++i) {
      if (depth == 0 || (depth < 3 && i < 3)) {
        auto* group = platform::Create<TkwLayoutGroup>(FForm);
        group->SetLayoutDirection((depth + i) % 2 == 0 ? ldHorizontal : ldVertical);
        group->SetCaption(L"Group");
        if (i % 3 == 2) group->SetHidden(true);
        group->SetParent(parent);
        ++made;
        Fill(group, made, depth + 1);
        continue;
      }
      Add(parent, i % 3);
      ++made;
    }
  }

  void Add(TkwCustomLayoutGroup* parent, int kind) {
    if (kind == 0) {
      auto* label = platform::Create<TkwLayoutLabeledItem>(FForm);
      label->SetCaption(L"Caption of an item");
      label->SetParent(parent);
      FLabel = label;
    } else if (kind == 1) {
      platform::Create<TkwLayoutSeparatorItem>(FForm)->SetParent(parent);
    } else {
      auto* item = platform::Create<TkwLayoutItem>(FForm);
      item->SetCaption(L"Control");
      item->ControlOptions().SetOriginalWidth(80);
      item->ControlOptions().SetOriginalHeight(21);
      item->SetControl(platform::Create<platform::TControl>(FForm));
      item->SetParent(parent);
    }
  }

  int FItems;
  platform::TComponent* FForm = nullptr;
  TkwLayoutLabeledItem* FLabel = nullptr;
};

// One of each measurement, on a tree of its own.
Costs Sample(int items) {
  Costs costs{};
  TkwLayoutContainer container;
  Tree tree(items);
  costs.build = tree.Build(container);
  double start = Now();
  container.LayoutChanged();
  costs.calculate = Now() - start;
  costs.caption = std::numeric_limits<double>::infinity();
  for (int round = 0; round < 4; ++round) {
    start = Now();
    tree.Label()->SetCaption(round % 2 ? L"Caption of an item" : L"Another caption");
    container.ViewInfo();
    costs.caption = std::min(costs.caption, Now() - start);
  }
  costs.free = tree.Free();
  return costs;
}

void KeepBest(Costs& best, const Costs& sample) {
  best.build = std::min(best.build, sample.build);
  best.calculate = std::min(best.calculate, sample.calculate);
  best.caption = std::min(best.caption, sample.caption);
  best.free = std::min(best.free, sample.free);
}

}  // namespace

int wmain() {
  platform::Application.Initialize();
  graphics::InitializeModule();
  lookandfeel::InitializeModule();
  constexpr int kRounds = 9;
  Costs small = Sample(1000), large = Sample(10000);
  for (int round = 1; round < kRounds; ++round) {
    if (round % 2) {
      KeepBest(large, Sample(10000));
      KeepBest(small, Sample(1000));
    } else {
      KeepBest(small, Sample(1000));
      KeepBest(large, Sample(10000));
    }
  }
  for (const auto& [items, c] : {std::pair{1000, small}, std::pair{10000, large}})
    std::printf(
        "layout of %d items: build %.2f ms, calculation %.2f ms, one caption changed %.3f ms (%.1f%% of a "
        "calculation), free %.2f ms\n",
        items, c.build, c.calculate, c.caption, 100.0 * c.caption / c.calculate, c.free);
  std::printf("10x the items (target: at most 12x the time): build %.1fx, calculation %.1fx, free %.1fx\n",
              large.build / small.build, large.calculate / small.calculate, large.free / small.free);
  TkwDefaultLayoutLookAndFeels::Finalize();
  lookandfeel::FinalizeModule();
  graphics::FinalizeModule();
  return 0;
}
