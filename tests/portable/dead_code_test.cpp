/*
 * Feeds a linker map to linkprune::DeadCode and checks which discarded input sections it reports
 * as code to drop, with each object's path turned into a pattern. It then checks the linker script
 * that DiscardScript writes from such section and pattern pairs.
 */
#include "tools/linkprune/DeadCode.h"

#include <gtest/gtest.h>

namespace {

using linkprune::TInputSection;

// The shape of a linker map: long section names stand on their own line.
constexpr const char* kMap = R"(Archive member included to satisfy reference by file (symbol)

Discarded input sections

 .text          0x00000000        0x0 CMakeFiles/sfx.dir/objects.a(main.cpp.obj)
 .rdata$zzz     0x00000000       0x14 ../platform/libplatform.a(FormText.cpp.obj)
 .text$_ZN8formtext12_GLOBAL__N_16Parser11ParseObjectEi
                0x00000000      0x8f8 ../platform/libplatform.a(FormText.cpp.obj)
 .text.unlikely._ZNK8formtext4FailEv
                0x00000000       0x40 ../platform/libplatform.a(FormText.cpp.obj)
 .eh_frame$_ZNSs9_M_mutateEjjj
                0x00000000       0x38 /usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++.a(cow-string-inst.o)
 .text$_ZNSs9_M_mutateEjjj
                0x00000000      0x180 /usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++.a(cow-string-inst.o)
 .text.unlikely.__gxx_personality_v0
                0x00000000       0x30 /usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++.a(eh_personality.o)
 .text$_ZL17parse_lsda_headerP15_Unwind_ContextPKhP16lsda_header_info
                0x00000000       0x90 /usr/lib/gcc/i686-w64-mingw32/12-posix/libstdc++.a(eh_personality.o)
 .text          0x00000000      0x200 /usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc_eh.a(unwind-dw2.o)
 .text          0x00000000       0x10 crt2u.o
 .text          0x00000000       0x10 CMakeFiles/probe.dir/x.o
 .text$_ZN8platform5TForm4ShowEv
                0x00000000       0x24 /tmp/ccIZCMcG.ltrans0.ltrans.o

Memory Configuration

 .text$_ZN4late6FunctionEv
                0x00000000       0x10 late.o
)";

// Of the map's twelve discarded sections, seven are expected. The .rdata and .eh_frame entries,
// everything from eh_personality.o and libgcc_eh.a, and late.o, which comes after the next
// heading, are left out.
TEST(LinkPrune, OnlyCodeOutsideTheUnwindMachineryIsDiscarded) {
  const auto dead = linkprune::DeadCode(kMap);
  ASSERT_TRUE(dead);
  const std::vector<TInputSection> expected = {
      {".text", "*/objects.a:main.cpp.obj"},
      {".text$_ZN8formtext12_GLOBAL__N_16Parser11ParseObjectEi", "*/libplatform.a:FormText.cpp.obj"},
      {".text.unlikely._ZNK8formtext4FailEv", "*/libplatform.a:FormText.cpp.obj"},
      {".text$_ZNSs9_M_mutateEjjj", "*/libstdc++.a:cow-string-inst.o"},
      {".text", "crt2u.o"},
      {".text", "*/x.o"},  // not "*x.o", which would take box.o's code with it
      {".text$_ZN8platform5TForm4ShowEv", "*.ltrans0.ltrans.o"},
  };
  EXPECT_EQ(*dead, expected);
  // A map without discarded sections gives no result at all, not an empty list.
  EXPECT_FALSE(linkprune::DeadCode("Memory Configuration\n"));
}

TEST(LinkPrune, TheScriptDiscardsTheCodeAndItsOwnUnwindSection) {
  // A .text$ section also gets its matching .eh_frame$ section of the same object, while plain
  // .text gets none. INSERT BEFORE .text adds the rules to the linker's default script.
  const std::string script = linkprune::DiscardScript(
      {{".text", "*x.o"}, {".text$_ZNSs9_M_mutateEjjj", "*libstdc++.a:cow-string-inst.o"}});
  EXPECT_EQ(script,
            "SECTIONS\n{\n  /DISCARD/ : {\n"
            "    \"*x.o\"(\".text\")\n"
            "    \"*libstdc++.a:cow-string-inst.o\"(\".text$_ZNSs9_M_mutateEjjj\")\n"
            "    \"*libstdc++.a:cow-string-inst.o\"(\".eh_frame$_ZNSs9_M_mutateEjjj\")\n"
            "  }\n}\nINSERT BEFORE .text;\n");
}

}  // namespace
