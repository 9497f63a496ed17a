/*
 * Registers the layout control and its item classes with the form reader, each with a factory and
 * with setters for the properties a form stores. Each setter receives the parsed TFormValue and
 * converts it; enum and set names are resolved through the name tables below. Items are nested in
 * the control they are read into: the Nested hook makes the first group the control's root, and
 * the Parent reference and Index then place each item in its group. Item classes name
 * TkwCustomLayoutItem as their parent, so they take its properties as well as their own.
 */
#include "kwLayoutRegistration.h"

#include "kwLayoutControl.h"
#include "platform/Classes.h"
#include "platform/FormReader.h"

namespace layout {

namespace {

using platform::TFormValue;

// The names a form stores for each enumerator; EnumOf and SetOf resolve stored values through
// these tables, so a stored name must match an entry here.
const std::pair<const wchar_t*, TkwLayoutAlignHorz> kAlignHorz[] = {
    {L"ahLeft", ahLeft}, {L"ahCenter", ahCenter}, {L"ahRight", ahRight}, {L"ahClient", ahClient},
    {L"ahParentManaged", ahParentManaged}};
const std::pair<const wchar_t*, TkwLayoutAlignVert> kAlignVert[] = {
    {L"avTop", avTop}, {L"avCenter", avCenter}, {L"avBottom", avBottom}, {L"avClient", avClient},
    {L"avParentManaged", avParentManaged}};
const std::pair<const wchar_t*, TkwLayoutDirection> kDirections[] = {
    {L"ldHorizontal", ldHorizontal}, {L"ldVertical", ldVertical}, {L"ldTabbed", ldTabbed}};
// AutoContentSizes is read as a set of these two flags, so a form may store none, one or both of
// them.
const std::pair<const wchar_t*, TkwLayoutAutoContentSize> kAutoContentSizes[] = {
    {L"acsWidth", acsWidth}, {L"acsHeight", acsHeight}};

// The stored bytes are copied into a memory stream because the image loads from a stream;
// Changed(lckSize) then tells the item its size may differ.
void LoadImageData(TkwLayoutImageItem& item, const TFormValue& value) {
  const std::vector<std::uint8_t>& data = value.Data();
  platform::TMemoryStream stream;
  stream.WriteBuffer(data.data(), data.size());
  // Without the rewind, LoadFromStream would start at the end of the data just written.
  stream.SetPosition(0);
  item.Image().LoadFromStream(stream);
  item.Changed(lckSize);
}

}  // namespace

void RegisterLayoutClasses() {
  // The control registers under TWinControl and has a factory, so a form can create it and then
  // apply the four properties below.
  platform::RegisterFormClass(L"TkwLayoutControl", L"TWinControl", &platform::CreateComponent<TkwLayoutControl>)
      .Property<TkwLayoutControl>(L"AutoContentSizes",
                                  [](TkwLayoutControl& c, const TFormValue& v) {
                                    c.SetAutoContentSizes(v.SetOf(kAutoContentSizes));
                                  })
      .Property<TkwLayoutControl>(L"RedrawOnResize",
                                  [](TkwLayoutControl& c, const TFormValue& v) { c.SetRedrawOnResize(v.Boolean()); })
      .Property<TkwLayoutControl>(L"ParentBackground",
                                  [](TkwLayoutControl& c, const TFormValue& v) { c.SetParentBackground(v.Boolean()); })
      .Property<TkwLayoutControl>(L"Transparent",
                                  [](TkwLayoutControl& c, const TFormValue& v) { c.SetTransparent(v.Boolean()); });

  // Items belong to the layout control they are stored in; the control stores its root group
  // first, so the first group read into a control without a root is that root.
  platform::RegisterFormClass(L"TkwCustomLayoutItem", L"")
      .Nested<TkwCustomLayoutItem, TkwLayoutControl>([](TkwCustomLayoutItem& item, TkwLayoutControl& control) {
        // Only a group can become the root, and only while the control has none; groups read
        // later, and any other kind of item, leave the root unchanged.
        auto* group = dynamic_cast<TkwCustomLayoutGroup*>(&item);
        if (group != nullptr && control.Root() == nullptr) control.SetRoot(group);
      })
      .Reference<TkwCustomLayoutItem, TkwCustomLayoutGroup>(
          L"Parent", [](TkwCustomLayoutItem& item, TkwCustomLayoutGroup* group) { item.SetParent(group); })
      .Property<TkwCustomLayoutItem>(L"Index",
                                     [](TkwCustomLayoutItem& item, const TFormValue& v) { item.SetLoadedIndex(v.Integer()); })
      .Property<TkwCustomLayoutItem>(L"AlignHorz",
                                     [](TkwCustomLayoutItem& item, const TFormValue& v) { item.SetAlignHorz(v.EnumOf(kAlignHorz)); })
      .Property<TkwCustomLayoutItem>(L"AlignVert",
                                     [](TkwCustomLayoutItem& item, const TFormValue& v) { item.SetAlignVert(v.EnumOf(kAlignVert)); })
      .Property<TkwCustomLayoutItem>(L"CaptionOptions.Text",
                                     [](TkwCustomLayoutItem& item, const TFormValue& v) { item.SetCaption(v.Str()); })
      .Property<TkwCustomLayoutItem>(L"CaptionOptions.Visible",
                                     [](TkwCustomLayoutItem& item, const TFormValue& v) { item.SetShowCaption(v.Boolean()); });
  // The group's setters are typed on TkwCustomLayoutGroup and are reached through that base class.
  platform::RegisterFormClass(L"TkwLayoutGroup", L"TkwCustomLayoutItem", &platform::CreateComponent<TkwLayoutGroup>)
      .Property<TkwCustomLayoutGroup>(L"Hidden",
                                      [](TkwCustomLayoutGroup& g, const TFormValue& v) { g.SetHidden(v.Boolean()); })
      .Property<TkwCustomLayoutGroup>(L"ShowBorder",
                                      [](TkwCustomLayoutGroup& g, const TFormValue& v) { g.SetShowBorder(v.Boolean()); })
      .Property<TkwCustomLayoutGroup>(L"LayoutDirection", [](TkwCustomLayoutGroup& g, const TFormValue& v) {
        g.SetLayoutDirection(v.EnumOf(kDirections));
      });
  // Labeled and separator items store nothing beyond the base item's properties.
  platform::RegisterFormClass(L"TkwLayoutLabeledItem", L"TkwCustomLayoutItem",
                              &platform::CreateComponent<TkwLayoutLabeledItem>);
  platform::RegisterFormClass(L"TkwLayoutSeparatorItem", L"TkwCustomLayoutItem",
                              &platform::CreateComponent<TkwLayoutSeparatorItem>);
  // The image item's stored data goes through LoadImageData, while SourceDPI is set on the image
  // directly.
  platform::RegisterFormClass(L"TkwLayoutImageItem", L"TkwCustomLayoutItem",
                              &platform::CreateComponent<TkwLayoutImageItem>)
      .Property<TkwLayoutImageItem>(L"Image.SourceDPI",
                                    [](TkwLayoutImageItem& item, const TFormValue& v) { item.Image().SetSourceDPI(v.Integer()); })
      .Property<TkwLayoutImageItem>(L"Image.Data", &LoadImageData);
  // Control is read as a reference to another component on the form and handed to SetControl.
  platform::RegisterFormClass(L"TkwLayoutItem", L"TkwCustomLayoutItem", &platform::CreateComponent<TkwLayoutItem>)
      .Reference<TkwLayoutItem, platform::TControl>(L"Control",
                                                    [](TkwLayoutItem& item, platform::TControl* c) { item.SetControl(c); })
      .Property<TkwLayoutItem>(L"ControlOptions.OriginalHeight",
                               [](TkwLayoutItem& item, const TFormValue& v) {
                                 // The original height and width are stored apart from the
                                 // control's current size and are set on the item's control
                                 // options.
                                 item.ControlOptions().SetOriginalHeight(v.Integer());
                               })
      .Property<TkwLayoutItem>(L"ControlOptions.OriginalWidth",
                               [](TkwLayoutItem& item, const TFormValue& v) {
                                 item.ControlOptions().SetOriginalWidth(v.Integer());
                               })
      .Property<TkwLayoutItem>(L"ControlOptions.ShowBorder", [](TkwLayoutItem& item, const TFormValue& v) {
        item.ControlOptions().SetShowBorder(v.Boolean());
      });
}

}  // namespace layout
