/*
 * Turns a parsed form-text tree, from text or an RCDATA resource, into live components. FormLoader
 * walks the tree depth first: it makes each object through its registered class's factory, binds
 * it to a named field, places it inside the enclosing component, and sets its properties through
 * setters looked up along the class's base chain. References to other components are queued and
 * set only after the whole tree exists, so they may name later objects. Each component is marked
 * loading when made and gets Loaded at the end, on success and on error alike. TFormValue converts
 * values by kind, and a wrong kind becomes an EFormError naming the property, class and line.
 */
#include "FormReader.h"

#include "StdCtrls.h"

#include <memory>

namespace platform {

namespace {

String Widen(const std::string& text) {
  if (text.empty()) return {};
  // Two passes: the first call measures the UTF-16 length and the second fills the buffer. Empty
  // input returns early because a zero-length conversion reports failure.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  String result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

[[noreturn]] void Fail(const String& message, int line) {
  throw EFormError(line > 0 ? Format(L"%s (line %d)", {message, line}) : message);
}

std::map<String, std::unique_ptr<TFormClass>>& Registry() {
  // A function-local static is built on first use, so classes registered from other static
  // initializers still find the map.
  static std::map<String, std::unique_ptr<TFormClass>> registry;
  return registry;
}

// An error raised while setting a value: the reader adds what was being set and where.
struct InvalidValue {};

// Matched with exact, case-sensitive comparison against identifier values of colour properties.
const std::pair<const wchar_t*, TColor> kColorNames[] = {
    {L"clBlack", clBlack},         {L"clWhite", clWhite},           {L"clRed", clRed},
    {L"clLime", clLime},           {L"clBlue", clBlue},             {L"clNone", clNone},
    {L"clDefault", clDefault},     {L"clWindow", clWindow},         {L"clWindowFrame", clWindowFrame},
    {L"clWindowText", clWindowText}, {L"clHighlight", clHighlight}, {L"clBtnFace", clBtnFace},
    {L"clBtnShadow", clBtnShadow}, {L"clBtnText", clBtnText},       {L"clBtnHighlight", clBtnHighlight},
};

// One loader per read. named_ spans the whole form, so component names must be unique across all
// nesting levels, not just among siblings.
class FormLoader {
 public:
  FormLoader(TForm& form, const TFormBindings& bindings) : form_(form), bindings_(bindings) {}

  void Load(const formtext::TObject& root) {
    // The root is always read with the TForm class, whatever class the text names for it.
    const TFormClass* formClass = FindFormClass(L"TForm");
    if (formClass == nullptr) Fail(L"Class TForm not registered", root.Line);
    form_.Loading();
    loaded_.push_back(&form_);
    // Registering the root's name lets references point at the form itself.
    named_[Widen(root.Name)] = &form_;
    try {
      ReadProperties(form_, *formClass, root);
      for (const formtext::TObject& child : root.Children) ReadObject(child, form_, Widen(root.Name));
      // Runs only after every object exists, so a reference may name a component declared further
      // down.
      ResolveReferences();
    } catch (...) {
      // Every component made so far leaves the loading state, the form first, before the error
      // propagates; nothing is freed here.
      for (TComponent* component : loaded_) component->Loaded();
      throw;
    }
    for (TComponent* component : loaded_) component->Loaded();
  }

 private:
  // Everything needed to set a reference later and to report its failure at the original line.
  struct Fixup {
    TComponent* component;
    const TReferenceSetter* setter;
    String property;
    String target;
    String className;
    int line;
  };

  void ReadObject(const formtext::TObject& object, TComponent& enclosing, const String& enclosingName) {
    const String className = Widen(object.ClassName);
    const String name = Widen(object.Name);
    const TFormClass* cls = FindFormClass(className);
    // A class without a factory cannot be instantiated from text and is reported as not found.
    if (cls == nullptr || cls->Factory() == nullptr) Fail(L"Class " + className + L" not found", object.Line);
    // Checked before creation, so a duplicate name makes no object.
    if (named_.count(name)) Fail(L"A component named " + name + L" already exists", object.Line);
    TComponent* component = cls->Factory()(&form_);
    component->Loading();
    loaded_.push_back(component);
    named_[name] = component;
    // SetField succeeds when no field is bound under the name, so only a bound field that rejects
    // the class fails.
    if (!bindings_.SetField(name, component))
      Fail(L"Field " + name + L" cannot hold a component of class " + className, object.Line);
    // The nearest placement setter on the base chain puts the component inside the enclosing one;
    // a class chain without one skips placement.
    if (const TNestedSetter* nested = cls->FindNested(); nested != nullptr && !(*nested)(*component, enclosing))
      Fail(L"A " + className + L" cannot be placed inside " + enclosingName, object.Line);
    // Properties are read after placement, so a control already has its parent when its bounds,
    // font or colour are set.
    ReadProperties(*component, *cls, object);
    for (const formtext::TObject& child : object.Children) ReadObject(child, *component, name);
  }

  void ReadProperties(TComponent& component, const TFormClass& cls, const formtext::TObject& object) {
    // Lookup order is event, then reference, then plain property, so a name registered as more
    // than one kind is taken as the first kind found.
    for (const formtext::TProperty& property : object.Properties) {
      const String name = Widen(property.Name);
      if (const TEventSetter* event = cls.FindEvent(name)) {
        if (property.Value.Kind != formtext::TValueKind::Ident) InvalidAt(name, cls, property.Line);
        const String method = Widen(property.Value.Text);
        // Event values must be identifiers naming a method bound in `bindings_`.
        const TNotifyEvent* handler = bindings_.FindMethod(method);
        if (handler == nullptr) Fail(L"Method " + method + L" not found for " + name, property.Line);
        Set(name, cls, property.Line, [&] { (*event)(component, *handler); });
      } else if (const TReferenceSetter* reference = cls.FindReference(name)) {
        if (property.Value.Kind != formtext::TValueKind::Ident) InvalidAt(name, cls, property.Line);
        // Only recorded here; whether the target exists is checked in ResolveReferences.
        fixups_.push_back({&component, reference, name, Widen(property.Value.Text), cls.Name(), property.Line});
      } else if (const TPropertySetter* setter = cls.FindProperty(name)) {
        Set(name, cls, property.Line, [&] { (*setter)(component, TFormValue(property.Value)); });
      } else {
        Fail(L"Property " + name + L" does not exist in " + cls.Name(), property.Line);
      }
    }
  }

  template <class F>
  void Set(const String& name, const TFormClass& cls, int line, F&& apply) {
    try {
      apply();
    } catch (const InvalidValue&) {
      InvalidAt(name, cls, line);
    }
  }

  [[noreturn]] static void InvalidAt(const String& name, const TFormClass& cls, int line) {
    Fail(L"Invalid value for property " + name + L" of " + cls.Name(), line);
  }

  void ResolveReferences() {
    for (const Fixup& fixup : fixups_) {
      // The target is looked up among all named components, including the form and objects read
      // after the referring one.
      const auto found = named_.find(fixup.target);
      if (found == named_.end()) Fail(L"Component " + fixup.target + L" not found for " + fixup.property, fixup.line);
      try {
        (*fixup.setter)(*fixup.component, found->second);
      } catch (const InvalidValue&) {
        // Here the class name stored in the fixup stands in for the class object the message
        // needs.
        Fail(L"Invalid value for property " + fixup.property + L" of " + fixup.className, fixup.line);
      }
    }
  }

  TForm& form_;
  const TFormBindings& bindings_;
  // Creation order, the form first; used to send Loaded to every component.
  std::vector<TComponent*> loaded_;
  std::map<String, TComponent*> named_;
  std::vector<Fixup> fixups_;
};

}  // namespace

// TFormValue

void TFormValue::Invalid() { throw InvalidValue{}; }

int TFormValue::Integer() const {
  if (value_.Kind != formtext::TValueKind::Integer) Invalid();
  return static_cast<int>(value_.Integer);
}

String TFormValue::Str() const {
  if (value_.Kind != formtext::TValueKind::String) Invalid();
  return Widen(value_.Text);
}

bool TFormValue::Boolean() const {
  if (value_.Kind != formtext::TValueKind::Boolean) Invalid();
  // Any nonzero stored integer reads as true.
  return value_.Integer != 0;
}

String TFormValue::Ident() const {
  if (value_.Kind != formtext::TValueKind::Ident) Invalid();
  return Widen(value_.Text);
}

TColor TFormValue::Color() const {
  // An integer is taken as the colour value itself; otherwise the value must be one of the
  // identifiers in kColorNames, e.g. clRed, and any other identifier or kind is invalid.
  if (value_.Kind == formtext::TValueKind::Integer) return static_cast<TColor>(value_.Integer);
  const String name = Ident();
  for (const auto& [text, color] : kColorNames)
    if (name == text) return color;
  Invalid();
}

std::vector<String> TFormValue::Set() const {
  if (value_.Kind != formtext::TValueKind::Set) Invalid();
  std::vector<String> elements;
  for (const std::string& element : value_.Set) elements.push_back(Widen(element));
  return elements;
}

const std::vector<std::uint8_t>& TFormValue::Data() const {
  if (value_.Kind != formtext::TValueKind::Binary) Invalid();
  return value_.Data;
}

// TFormClass

const TPropertySetter* TFormClass::FindProperty(const String& name) const {
  // Walks from this class to its bases, so a setter in a derived class hides one of the same name
  // in a base.
  for (const TFormClass* c = this; c != nullptr; c = c->Base())
    if (auto found = c->properties_.find(name); found != c->properties_.end()) return &found->second;
  return nullptr;
}

const TReferenceSetter* TFormClass::FindReference(const String& name) const {
  for (const TFormClass* c = this; c != nullptr; c = c->Base())
    if (auto found = c->references_.find(name); found != c->references_.end()) return &found->second;
  return nullptr;
}

const TEventSetter* TFormClass::FindEvent(const String& name) const {
  for (const TFormClass* c = this; c != nullptr; c = c->Base())
    if (auto found = c->events_.find(name); found != c->events_.end()) return &found->second;
  return nullptr;
}

const TNestedSetter* TFormClass::FindNested() const {
  // Returns the first nested setter that is set on the chain, nearest class first.
  for (const TFormClass* c = this; c != nullptr; c = c->Base())
    if (c->nested_) return &c->nested_;
  return nullptr;
}

template <class Setter>
TFormClass& TFormClass::Add(std::map<String, Setter>& setters, const wchar_t* name, Setter setter) {
  // A second Add under the same name replaces the earlier setter.
  setters[name] = setter;
  return *this;
}

// Explicit instantiations for the three setter maps used by the class's registration helpers.
template TFormClass& TFormClass::Add(std::map<String, TPropertySetter>&, const wchar_t*, TPropertySetter);
template TFormClass& TFormClass::Add(std::map<String, TReferenceSetter>&, const wchar_t*, TReferenceSetter);
template TFormClass& TFormClass::Add(std::map<String, TEventSetter>&, const wchar_t*, TEventSetter);

// The base is found by name at each lookup, so it may be registered after the derived class; an
// empty or unknown name ends the chain.
const TFormClass* TFormClass::Base() const { return base_.empty() ? nullptr : FindFormClass(base_); }

TFormClass& RegisterFormClass(const wchar_t* name, const wchar_t* base, TComponentFactory factory) {
  // Registering a name again replaces the earlier class object.
  auto& slot = Registry()[name];
  slot = std::make_unique<TFormClass>(name, base, factory);
  return *slot;
}

const TFormClass* FindFormClass(const String& name) {
  const auto found = Registry().find(name);
  return found != Registry().end() ? found->second.get() : nullptr;
}

// TFormBindings

void TFormBindings::Method(const wchar_t* name, TNotifyEvent handler) { methods_[name] = std::move(handler); }

void TFormBindings::AddField(const wchar_t* name, TField field) { fields_[name] = field; }

const TNotifyEvent* TFormBindings::FindMethod(const String& name) const {
  const auto found = methods_.find(name);
  return found != methods_.end() ? &found->second : nullptr;
}

bool TFormBindings::SetField(const String& name, TComponent* component) const {
  const auto found = fields_.find(name);
  // No bound field under the name counts as success; otherwise the field's own setter decides
  // whether it accepts the component.
  return found == fields_.end() || found->second.set(found->second.field, component);
}

// Reading

void ReadForm(TForm& form, const formtext::TObject& root, const TFormBindings& bindings) {
  // A fresh loader per read, so names and pending references never carry over between reads.
  FormLoader(form, bindings).Load(root);
}

void ReadFormText(TForm& form, std::string_view text, const TFormBindings& bindings) {
  formtext::TObject root;
  try {
    // Parsing finishes before any component is made, so a syntax error leaves the form untouched.
    root = formtext::ParseText(text);
  } catch (const formtext::FormTextError& error) {
    throw EFormError(Widen(error.what()));
  }
  ReadForm(form, root, bindings);
}

void ReadFormResource(TForm& form, const wchar_t* name, const TFormBindings& bindings) {
  // The null module selects the executable's own resources.
  const HRSRC resource = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  const HGLOBAL loaded = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
  const auto* data = loaded != nullptr ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
  if (data == nullptr) throw EFormError(Format(L"Resource %s not found", {String(name)}));
  formtext::TObject root;
  try {
    // Decode is given the resource's size because the data carries no terminator.
    root = formtext::Decode(data, SizeofResource(nullptr, resource));
  } catch (const formtext::FormTextError& error) {
    throw EFormError(Widen(error.what()));
  }
  ReadForm(form, root, bindings);
}

// The platform's classes

namespace {

// Font style names a Font.Style set may contain.
const std::pair<const wchar_t*, TFontStyle> kFontStyles[] = {
    {L"fsBold", fsBold}, {L"fsItalic", fsItalic}, {L"fsUnderline", fsUnderline}, {L"fsStrikeOut", fsStrikeOut}};

// Character set names Font.Charset accepts.
const std::pair<const wchar_t*, BYTE> kCharsets[] = {
    {L"DEFAULT_CHARSET", DEFAULT_CHARSET}, {L"ANSI_CHARSET", ANSI_CHARSET}, {L"SYMBOL_CHARSET", SYMBOL_CHARSET}};

void RegisterControlProperties(TFormClass& c) {
  // Each coordinate passes the other three current values to SetBounds, so the order of Left, Top,
  // Width and Height in the text does not matter.
  c.Property<TControl>(L"Left", [](TControl& x, const TFormValue& v) { x.SetBounds(v.Integer(), x.Top(), x.Width(), x.Height()); })
      .Property<TControl>(L"Top", [](TControl& x, const TFormValue& v) { x.SetBounds(x.Left(), v.Integer(), x.Width(), x.Height()); })
      .Property<TControl>(L"Width", [](TControl& x, const TFormValue& v) { x.SetBounds(x.Left(), x.Top(), v.Integer(), x.Height()); })
      .Property<TControl>(L"Height", [](TControl& x, const TFormValue& v) { x.SetBounds(x.Left(), x.Top(), x.Width(), v.Integer()); })
      .Property<TControl>(L"Caption", [](TControl& x, const TFormValue& v) { x.SetText(v.Str()); })
      .Property<TControl>(L"Enabled", [](TControl& x, const TFormValue& v) { x.SetEnabled(v.Boolean()); })
      .Property<TControl>(L"Visible", [](TControl& x, const TFormValue& v) { x.SetVisible(v.Boolean()); })
      .Property<TControl>(L"AutoSize", [](TControl& x, const TFormValue& v) { x.SetAutoSize(v.Boolean()); })
      .Property<TControl>(L"Color", [](TControl& x, const TFormValue& v) { x.SetColor(v.Color()); })
      .Property<TControl>(L"ParentColor", [](TControl& x, const TFormValue& v) { x.SetParentColor(v.Boolean()); })
      .Property<TControl>(L"ParentFont", [](TControl& x, const TFormValue& v) { x.SetParentFont(v.Boolean()); })
      .Property<TControl>(L"Font.Charset",
                          [](TControl& x, const TFormValue& v) {
                            // Copies the whole logical font and changes only the character set,
                            // keeping name, height and style.
                            LOGFONTW logFont = x.Font().LogFont();
                            logFont.lfCharSet = v.EnumOf(kCharsets);
                            x.Font().SetLogFont(logFont);
                          })
      .Property<TControl>(L"Font.Color", [](TControl& x, const TFormValue& v) { x.Font().SetColor(v.Color()); })
      .Property<TControl>(L"Font.Height", [](TControl& x, const TFormValue& v) { x.Font().SetHeight(v.Integer()); })
      .Property<TControl>(L"Font.Name", [](TControl& x, const TFormValue& v) { x.Font().SetName(v.Str()); })
      .Property<TControl>(L"Font.Style", [](TControl& x, const TFormValue& v) {
        x.Font().SetStyle(v.SetOf(kFontStyles));
      });
}

}  // namespace

void RegisterPlatformFormClasses() {
  // The TControl chain ends here with an empty base; placement inside an enclosing component calls
  // SetParent with it as a windowed control.
  RegisterControlProperties(RegisterFormClass(L"TControl", L"")
                                .Nested<TControl, TWinControl>([](TControl& x, TWinControl& p) { x.SetParent(&p); }));
  RegisterFormClass(L"TWinControl", L"TControl")
      .Property<TWinControl>(L"TabOrder", [](TWinControl& x, const TFormValue& v) { x.SetTabOrder(v.Integer()); })
      .Property<TWinControl>(L"TabStop", [](TWinControl& x, const TFormValue& v) { x.SetTabStop(v.Boolean()); });
  // Load depends on this registration to read the root.
  RegisterFormClass(L"TForm", L"TWinControl")
      .Property<TForm>(L"ClientWidth", [](TForm& x, const TFormValue& v) { x.SetClientWidth(v.Integer()); })
      .Property<TForm>(L"ClientHeight", [](TForm& x, const TFormValue& v) { x.SetClientHeight(v.Integer()); })
      .Property<TForm>(L"TextHeight", [](TForm& x, const TFormValue& v) { x.SetTextHeight(v.Integer()); })
      .Property<TForm>(L"Position",
                       [](TForm& x, const TFormValue& v) {
                         // Only these two identifiers are accepted; anything else is an invalid
                         // value.
                         x.SetPosition(v.Enum<TPosition>(
                             {{L"poDesigned", TPosition::poDesigned}, {L"poScreenCenter", TPosition::poScreenCenter}}));
                       })
      .Event<TForm>(L"OnCreate", [](TForm& x, const TNotifyEvent& h) { x.OnCreate = h; })
      .Event<TForm>(L"OnShow", [](TForm& x, const TNotifyEvent& h) { x.OnShow = h; })
      .Event<TForm>(L"OnDestroy", [](TForm& x, const TNotifyEvent& h) { x.OnDestroy = h; });
  RegisterFormClass(L"TCustomButton", L"TWinControl")
      .Property<TCustomButton>(L"Cancel", [](TCustomButton& x, const TFormValue& v) { x.SetCancel(v.Boolean()); })
      .Event<TCustomButton>(L"OnClick", [](TCustomButton& x, const TNotifyEvent& h) {
        // Wrapped because OnClick is called with the button as sender, while the bound handler
        // takes the general notify signature; the handler is copied into the wrapper.
        x.OnClick = [h](TCustomButton* sender) { h(sender); };
      });
}

}  // namespace platform
