// The form reader: a description with every kind of value, references and events; malformed
// descriptions and the errors they give; the binary form's round trip and its checks.
#include "form_test_components.h"
#include "platform/FormText.h"
#include "platform/Lz77.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace formtest {

// Registers the three test classes by name with the name of the class they derive from and a
// factory; each Property entry converts the parsed TFormValue with Integer, Str, Data or SetOf and
// stores it, and each Reference entry receives the named component already cast to the setter's
// type. Dotted names such as Caption.Text and Image.Data are registered as whole property names.
void RegisterTestClasses() {
  RegisterFormClass(L"TTestPanel", L"TWinControl", &CreateComponent<TTestPanel>)
      .Property<TTestPanel>(L"Number", [](TTestPanel& p, const TFormValue& v) { p.Number = v.Integer(); });
  RegisterFormClass(L"TTestButton", L"TCustomButton", &CreateComponent<TTestButton>);
  RegisterFormClass(L"TTestItem", L"", &CreateComponent<TTestItem>)
      .Reference<TTestItem, TTestItem>(L"Parent", [](TTestItem& i, TTestItem* p) { i.SetParentItem(p); })
      .Reference<TTestItem, TControl>(L"Control", [](TTestItem& i, TControl* c) { i.SetControl(c); })
      .Property<TTestItem>(L"Caption.Text", [](TTestItem& i, const TFormValue& v) { i.caption = v.Str(); })
      .Property<TTestItem>(L"Image.Data", [](TTestItem& i, const TFormValue& v) { i.data = v.Data(); })
      .Property<TTestItem>(L"Options", [](TTestItem& i, const TFormValue& v) {
        // SetOf maps each identifier of a bracketed set to its bit and combines them: [toFirst,
        // toThird] in kGoodForm gives 1 | 4 = 5.
        i.options = v.SetOf(std::initializer_list<std::pair<const wchar_t*, TTestOption>>{
            {L"toFirst", toFirst}, {L"toSecond", toSecond}, {L"toThird", toThird}});
      });
}

namespace {

// One description with every value kind: a doubled quote inside a string, identifiers, negative
// integers, a set, event names, and binary data whose hex digits span two lines in mixed case. The
// item names inner before inner is declared, and button is nested in panel, so the form ends up
// with four components.
constexpr char kGoodForm[] = R"(object fmTest: TTestForm
  Left = 0
  Top = 0
  Caption = 'It''s a test'
  ClientWidth = 200
  ClientHeight = 100
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'Segoe UI'
  Font.Style = [fsBold]
  Position = poScreenCenter
  TextHeight = 15
  OnCreate = FormCreate
  object item: TTestItem
    Parent = inner
    Control = button
    Caption.Text = 'Grüße'
    Options = [toFirst, toThird]
    Image.Data = {
      00FF7F80
      0a0B}
  end
  object panel: TTestPanel
    Left = 10
    Top = 20
    Width = 150
    Height = 60
    Number = -7
    TabOrder = 1
    object button: TTestButton
      Left = 5
      Top = 6
      Width = 75
      Height = 25
      Caption = 'Cancel'
      OnClick = ButtonClick
    end
  end
  object inner: TTestItem
  end
end
)";

// Classes are registered once for the suite; TearDown frees the form, and with it every component
// the reader created, before the next test.
class FormReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestClasses(); }
  void TearDown() override { form.reset(); }

  // Each call starts from a new form, freeing the previous one, and passes that form's own
  // bindings so the field and event names in the text resolve to its members.
  void Read(const char* text) {
    form = std::make_unique<TTestForm>();
    ReadFormText(*form, text, form->Bindings());
  }

  std::unique_ptr<TTestForm> form;
};

TEST_F(FormReaderTest, CreatesComponentsSetsPropertiesAndFields) {
  Read(kGoodForm);
  ASSERT_NE(form->panel, nullptr);
  ASSERT_NE(form->button, nullptr);
  ASSERT_NE(form->item, nullptr);
  // All four objects count, since the form owns even the button nested inside panel; nesting sets
  // only the parent.
  EXPECT_EQ(form->ComponentCount(), 4);
  EXPECT_EQ(form->panel->Owner(), form.get());
  EXPECT_EQ(form->button->Owner(), form.get());

  EXPECT_EQ(form->Caption(), L"It's a test");
  EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form->TextHeight(), 15);
  EXPECT_EQ(form->ClientWidth(), 200);
  EXPECT_EQ(form->ClientHeight(), 100);
  EXPECT_EQ(form->Font().Height(), -12);
  EXPECT_EQ(form->Font().Name(), L"Segoe UI");
  EXPECT_EQ(form->Font().Style(), static_cast<unsigned>(fsBold));
  EXPECT_FALSE(form->ParentFont());

  // Nested controls get the control they are nested in as parent.
  EXPECT_EQ(form->panel->Parent(), form.get());
  EXPECT_EQ(form->button->Parent(), form->panel);
  // BoundsRect holds right and bottom, not sizes: Left 10 + Width 150 = 160 and Top 20 + Height 60
  // = 80.
  EXPECT_EQ(form->panel->BoundsRect(), (TRect{10, 20, 160, 80}));
  EXPECT_EQ(form->panel->Number, -7);
  EXPECT_EQ(form->button->Text(), L"Cancel");
  // Children that keep ParentFont take the form's font.
  EXPECT_EQ(form->button->Font().Height(), -12);

  EXPECT_EQ(form->item->caption, L"Grüße");
  EXPECT_EQ(form->item->options, toFirst | toThird);
  // Whitespace and the line break inside the braces are skipped and lower-case digits are
  // accepted: 00FF7F80 and 0a0B give six bytes.
  EXPECT_EQ(form->item->data, (std::vector<std::uint8_t>{0x00, 0xFF, 0x7F, 0x80, 0x0A, 0x0B}));
}

TEST_F(FormReaderTest, ReferencesAreResolvedBeforeLoadedWhateverTheOrder) {
  Read(kGoodForm);
  // "inner" is declared after the item that names it.
  ASSERT_NE(form->item->parentItem, nullptr);
  EXPECT_EQ(form->item->control, form->button);
  // Loaded saw the parent already set, so the reference was resolved before the item's Loaded ran.
  EXPECT_EQ(form->item->loadedWithParent, form->item->parentItem);
  // The setter ran while csLoading was still set; afterwards the flag is cleared on both item and
  // form.
  EXPECT_TRUE(form->item->parentSetWhileLoading);
  EXPECT_EQ(form->item->ComponentState() & csLoading, 0u);
  EXPECT_EQ(form->ComponentState() & csLoading, 0u);
}

TEST_F(FormReaderTest, EventsReachTheFormsMethods) {
  Read(kGoodForm);
  ASSERT_TRUE(form->OnCreate);
  form->OnCreate(form.get());
  // ButtonClick tells its sender apart by comparing it with the button field, so this call also
  // shows the field was filled before the event fired.
  form->button->Click();
  EXPECT_EQ(form->calls, (std::vector<String>{L"FormCreate", L"ButtonClick(button)"}));
  // An event absent from the description stays empty.
  EXPECT_FALSE(form->OnShow);
}

TEST_F(FormReaderTest, MalformedDescriptionsNameTheProblemAndTheLine) {
  struct Case {
    const char* text;
    const wchar_t* message;
  } cases[] = {
      {"object f: TTestForm\n  object x: TNoSuchClass\n  end\nend", L"Class TNoSuchClass not found (line 2)"},
      {"object f: TTestForm\n  object x: TTestPanel\n    Colour = clRed\n  end\nend",
       L"Property Colour does not exist in TTestPanel (line 3)"},
      {"object f: TTestForm\n  Left = 'zero'\nend", L"Invalid value for property Left of TForm (line 2)"},
      {"object f: TTestForm\n  Position = poNowhere\nend", L"Invalid value for property Position of TForm (line 2)"},
      {"object f: TTestForm\n  Font.Style = [fsBold, fsShiny]\nend",
       L"Invalid value for property Font.Style of TForm (line 2)"},
      {"object f: TTestForm\n  Color = clMauve\nend", L"Invalid value for property Color of TForm (line 2)"},
      {"object f: TTestForm\n  OnCreate = NoSuchMethod\nend", L"Method NoSuchMethod not found for OnCreate (line 2)"},
      {"object f: TTestForm\n  object x: TTestItem\n    Parent = nobody\n  end\nend",
       L"Component nobody not found for Parent (line 3)"},
      {"object f: TTestForm\n  object x: TTestItem\n    Parent = y\n  end\n  object y: TTestPanel\n  end\nend",
       L"Invalid value for property Parent of TTestItem (line 3)"},
      {"object f: TTestForm\n  object x: TTestItem\n  end\n  object x: TTestItem\n  end\nend",
       L"A component named x already exists (line 4)"},
      {"object f: TTestForm\n  object panel: TTestItem\n  end\nend",
       L"Field panel cannot hold a component of class TTestItem (line 2)"},
      {"object f: TTestForm\n  object x: TTestItem\n    object y: TTestPanel\n    end\n  end\nend",
       L"A TTestPanel cannot be placed inside x (line 3)"},
      {"object f: TTestForm\n  object x: TTestItem\n    Image.Data = {ABC}\n  end\nend",
       L"Line 3: odd number of hexadecimal digits"},
      {"object f: TTestForm\n  object x: TTestItem\n    Image.Data = {ABCG}\n  end\nend",
       L"Line 3: invalid hexadecimal digit"},
      {"object f: TTestForm\n  Caption = 'open\nend", L"Line 2: unterminated string"},
      {"object f: TTestForm\n  Left = 99999999999\nend", L"Line 2: integer out of range"},
      {"object f: TTestForm\n  Left 5\nend", L"Line 2: expected \"=\""},
      {"object f: TTestForm\n  object x: TTestItem\n  end\n", L"Line 4: missing \"end\" of object f"},
      {"object f: TTestForm\nend\nend", L"Line 3: text after the last \"end\""},
      {"thing f: TTestForm\nend", L"Line 1: expected \"object\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Read(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EFormError& error) {
      EXPECT_EQ(error.Message(), c.message);
      EXPECT_STREQ(error.ClassName(), L"EFormError");
    }
    // Whatever was created before the error belongs to the form and goes with it.
    form.reset();
  }
}

// Builds the hex for every byte value 00 to FF and puts it in place of 00FF7F80 in kGoodForm, then
// checks that encoding the parsed tree and decoding it gives an equal tree.
TEST(FormBinary, RoundTripKeepsEveryValue) {
  std::string hex;
  for (int i = 0; i < 256; ++i) {
    static const char digits[] = "0123456789ABCDEF";
    // The high nibble, then the low: i = 171 gives AB.
    hex += digits[i >> 4];
    hex += digits[i & 15];
  }
  const std::string text = std::string(kGoodForm).replace(std::string(kGoodForm).find("00FF7F80"), 8, hex);
  const formtext::TObject parsed = formtext::ParseText(text);
  const std::vector<std::uint8_t> bytes = formtext::Encode(parsed);
  EXPECT_EQ(formtext::Decode(bytes.data(), bytes.size()), parsed);

  // Children[0] is item, and its fifth property, after Parent, Control, Caption.Text and Options,
  // is Image.Data.
  const formtext::TValue& data = parsed.Children[0].Properties[4].Value;
  ASSERT_EQ(data.Kind, formtext::TValueKind::Binary);
  // 256 bytes from the replacing hex plus 2 from 0a0B on the next line.
  ASSERT_EQ(data.Data.size(), 258u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(data.Data[static_cast<std::size_t>(i)], i);
  // Binary data takes its own size plus a few bytes, not the two characters per byte of the text.
  EXPECT_LT(bytes.size(), text.size() - 256);
}

// Decode must throw FormTextError for every prefix shorter than the full encoding, from zero bytes
// up, and also when a single byte follows it, so it accepts exactly the bytes the encoding holds.
TEST(FormBinary, EveryTruncationAndTrailingByteIsRejected) {
  const std::vector<std::uint8_t> bytes = formtext::Encode(formtext::ParseText(kGoodForm));
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_THROW(formtext::Decode(bytes.data(), size), formtext::FormTextError) << size;
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_THROW(formtext::Decode(longer.data(), longer.size()), formtext::FormTextError);
}

TEST(FormBinary, HugeCountsAreRejectedBeforeAnythingIsAllocated) {
  std::vector<std::uint8_t> tree = {1, 1, 'f', 1, 'T'};
  // A property count of 2^62.
  for (int i = 0; i < 8; ++i) tree.push_back(0xFF);
  tree.push_back(0x3F);
  // The four header letters, then tree.size() (14, which fits in one byte), then the tree
  // compressed with lz77::Compress.
  std::vector<std::uint8_t> bytes = {'S', 'F', 'X', 'F', static_cast<std::uint8_t>(tree.size())};
  const std::vector<std::uint8_t> packed = lz77::Compress(tree.data(), tree.size());
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  EXPECT_THROW(formtext::Decode(bytes.data(), bytes.size()), formtext::FormTextError);
  // A tree size of 2^62 is refused before anything is allocated.
  const std::vector<std::uint8_t> huge = {'S', 'F', 'X', 'F', 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 2, 0};
  EXPECT_THROW(formtext::Decode(huge.data(), huge.size()), formtext::FormTextError);
}

}  // namespace
}  // namespace formtest
