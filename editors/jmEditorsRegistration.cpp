/*
 * Registers the editor classes with the form reader. The container class maps three style
 * properties from form values onto its normal style. The progress bar and the button are each
 * registered with a component factory and their parent class.
 */
#include "jmEditorsRegistration.h"

#include "jmButtons.h"
#include "jmProgressBar.h"
#include "platform/FormReader.h"

namespace editors {

namespace {

using platform::TFormValue;

// Maps the form's border-style names to container border styles, for use by EnumOf.
const std::pair<const wchar_t*, TjmContainerBorderStyle> kBorderStyles[] = {
    {L"ebsNone", lookandfeel::cbsNone},           {L"ebsSingle", lookandfeel::cbsSingle},
    {L"ebsThick", lookandfeel::cbsThick},         {L"ebsFlat", lookandfeel::cbsFlat},
    {L"ebs3D", lookandfeel::cbs3D},               {L"ebsUltraFlat", lookandfeel::cbsUltraFlat},
    {L"ebsOffice11", lookandfeel::cbsOffice11},
};

}  // namespace

void RegisterEditorClasses() {
  platform::RegisterFormClass(L"TjmContainer", L"TWinControl")
      .Property<TjmContainer>(L"Style.BorderColor",
                              [](TjmContainer& c, const TFormValue& v) { c.Style().SetBorderColor(v.Color()); })
      .Property<TjmContainer>(L"Style.BorderStyle",
                              [](TjmContainer& c, const TFormValue& v) { c.Style().SetBorderStyle(v.EnumOf(kBorderStyles)); })
      .Property<TjmContainer>(L"Style.TransparentBorder",
                              [](TjmContainer& c, const TFormValue& v) { c.Style().SetTransparentBorder(v.Boolean()); });
  // The container itself is registered without a factory; only the progress bar and the button get
  // one.
  platform::RegisterFormClass(L"TjmProgressBar", L"TjmContainer", &platform::CreateComponent<TjmProgressBar>);
  platform::RegisterFormClass(L"TjmButton", L"TCustomButton", &platform::CreateComponent<TjmButton>);
}

}  // namespace editors
