// Reading a form from its description: components created by class name, published properties
// set by name, references to other components resolved once every component exists, event
// handlers wired by name to the form's methods and the form's fields set to its components.
//
// Each class registers its factory and its properties under its name; a class names its base,
// whose properties it inherits. A property setter receives the value read; a reference setter
// receives the component named, after all components are created; an event setter receives the
// form's method named.
#pragma once

#include "Forms.h"
#include "FormText.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace platform {

// A malformed description, an unknown class, property, method or component, or a value of the
// wrong kind; the message names the line of the text form.
PLATFORM_ERROR_CLASS(EFormError, Exception);

// One property value with its conversions; a value of another kind raises EFormError.
class TFormValue {
 public:
  explicit TFormValue(const formtext::TValue& value) : value_(value) {}

  int Integer() const;
  String Str() const;
  bool Boolean() const;
  String Ident() const;
  // A colour name (clBtnFace, clWindowFrame, ...) or an integer.
  TColor Color() const;
  std::vector<String> Set() const;
  const std::vector<std::uint8_t>& Data() const;

  // The identifier among the names: a table of {name, value} pairs.
  template <class Names>
  auto EnumOf(const Names& names) const {
    const String name = Ident();
    for (const auto& [text, value] : names)
      if (name == text) return value;
    Invalid();
  }
  template <class E>
  E Enum(std::initializer_list<std::pair<const wchar_t*, E>> names) const {
    return EnumOf(names);
  }

  // The set's elements as bits of the values of their names.
  template <class Names>
  unsigned SetOf(const Names& names) const {
    unsigned bits = 0;
    for (const String& element : Set()) {
      bool known = false;
      for (const auto& [text, value] : names)
        if (element == text) {
          bits |= static_cast<unsigned>(value);
          known = true;
        }
      if (!known) Invalid();
    }
    return bits;
  }

  [[noreturn]] static void Invalid();

 private:
  const formtext::TValue& value_;
};

using TComponentFactory = TComponent* (*)(TComponent* owner);
using TUntypedFunction = void (*)();

// A registered setter: the function given at registration, kept untyped, and one thunk per
// component class that restores its type. Lighter than std::function, which brings a manager and
// a type name for every closure type into the executable.
template <class R, class... Args>
class TFormSetter {
 public:
  using TThunk = R (*)(TUntypedFunction function, TComponent& component, Args... args);

  TFormSetter() = default;
  TFormSetter(TThunk thunk, TUntypedFunction function) : thunk_(thunk), function_(function) {}

  explicit operator bool() const { return thunk_ != nullptr; }
  R operator()(TComponent& component, Args... args) const { return thunk_(function_, component, args...); }

 private:
  TThunk thunk_ = nullptr;
  TUntypedFunction function_ = nullptr;
};

using TPropertySetter = TFormSetter<void, const TFormValue&>;
using TReferenceSetter = TFormSetter<void, TComponent*>;
using TEventSetter = TFormSetter<void, const TNotifyEvent&>;
// Told which component a new component is nested in; false when it does not fit.
using TNestedSetter = TFormSetter<bool, TComponent&>;

// A registered class: its factory (none for a base that is never created by name), its base
// and its own properties.
class TFormClass {
 public:
  TFormClass(String name, String base, TComponentFactory factory)
      : name_(std::move(name)), base_(std::move(base)), factory_(factory) {}

  const String& Name() const { return name_; }
  TComponentFactory Factory() const { return factory_; }

  // Typed registration: the setter gets the component as T (checked when it is set). Names are
  // literals, so that a registration builds no string where it is called.
  template <class T>
  TFormClass& Property(const wchar_t* name, void (*setter)(T&, const TFormValue&)) {
    return Add(properties_, name,
               {[](TUntypedFunction function, TComponent& c, const TFormValue& v) {
                  reinterpret_cast<decltype(setter)>(function)(Cast<T>(c), v);
                },
                Untyped(setter)});
  }
  template <class T, class Target>
  TFormClass& Reference(const wchar_t* name, void (*setter)(T&, Target*)) {
    return Add(references_, name,
               {[](TUntypedFunction function, TComponent& c, TComponent* target) {
                  auto* typed = dynamic_cast<Target*>(target);
                  if (typed == nullptr) TFormValue::Invalid();
                  reinterpret_cast<decltype(setter)>(function)(Cast<T>(c), typed);
                },
                Untyped(setter)});
  }
  template <class T>
  TFormClass& Event(const wchar_t* name, void (*setter)(T&, const TNotifyEvent&)) {
    return Add(events_, name,
               {[](TUntypedFunction function, TComponent& c, const TNotifyEvent& h) {
                  reinterpret_cast<decltype(setter)>(function)(Cast<T>(c), h);
                },
                Untyped(setter)});
  }

  // What nesting a component inside an `Enclosing` means (a control's parent, an item's host).
  template <class T, class Enclosing>
  TFormClass& Nested(void (*setter)(T&, Enclosing&)) {
    nested_ = {[](TUntypedFunction function, TComponent& c, TComponent& enclosing) {
                 auto* typed = dynamic_cast<Enclosing*>(&enclosing);
                 if (typed != nullptr) reinterpret_cast<decltype(setter)>(function)(Cast<T>(c), *typed);
                 return typed != nullptr;
               },
               Untyped(setter)};
    return *this;
  }

  // Looked up in this class, then in its bases; null when none has it.
  const TPropertySetter* FindProperty(const String& name) const;
  const TReferenceSetter* FindReference(const String& name) const;
  const TEventSetter* FindEvent(const String& name) const;
  const TNestedSetter* FindNested() const;

 private:
  // Out of line (instantiated for the three setter kinds): the name's string is built here once.
  template <class Setter>
  TFormClass& Add(std::map<String, Setter>& setters, const wchar_t* name, Setter setter);

  template <class Function>
  static TUntypedFunction Untyped(Function* function) {
    return reinterpret_cast<TUntypedFunction>(function);
  }

  template <class T>
  static T& Cast(TComponent& component) {
    auto* typed = dynamic_cast<T*>(&component);
    if (typed == nullptr) TFormValue::Invalid();
    return *typed;
  }

  const TFormClass* Base() const;

  String name_;
  String base_;
  TComponentFactory factory_;
  std::map<String, TPropertySetter> properties_;
  std::map<String, TReferenceSetter> references_;
  std::map<String, TEventSetter> events_;
  TNestedSetter nested_;
};

// Registers (or replaces) a class; `base` names its base class (empty for none), which is looked
// up when properties are, so the order of registration does not matter.
TFormClass& RegisterFormClass(const wchar_t* name, const wchar_t* base, TComponentFactory factory = nullptr);
const TFormClass* FindFormClass(const String& name);

template <class T>
TComponent* CreateComponent(TComponent* owner) {
  return Create<T>(owner);
}

// The platform's own classes: TControl, TWinControl, TForm and TCustomButton properties.
void RegisterPlatformFormClasses();

// What a form offers its description: methods by name and fields by name.
class TFormBindings {
 public:
  void Method(const wchar_t* name, TNotifyEvent handler);
  // The field is set to the component of that name, which must be a T.
  template <class T>
  void Field(const wchar_t* name, T*& field) {
    AddField(name, {[](void* untyped, TComponent* component) {
                      T*& typed = *static_cast<T**>(untyped);
                      typed = dynamic_cast<T*>(component);
                      return typed != nullptr;
                    },
                    &field});
  }

  const TNotifyEvent* FindMethod(const String& name) const;
  // False when a field of that name exists but the component does not fit it.
  bool SetField(const String& name, TComponent* component) const;

 private:
  struct TField {
    bool (*set)(void* field, TComponent* component);
    void* field;
  };
  void AddField(const wchar_t* name, TField field);

  std::map<String, TNotifyEvent> methods_;
  std::map<String, TField> fields_;
};

// Reads the description into `form`: the root object's properties are the form's (class
// TForm), nested objects become components owned by the form and are told what they are nested
// in before their properties are set (a control's parent is the windowed control it is nested
// in). Every component gets Loading() before its properties and Loaded() once all references
// are resolved.
void ReadForm(TForm& form, const formtext::TObject& root, const TFormBindings& bindings);
// The same from the text form.
void ReadFormText(TForm& form, std::string_view text, const TFormBindings& bindings);
// The same from the binary form in the executable's RCDATA resource `name`.
void ReadFormResource(TForm& form, const wchar_t* name, const TFormBindings& bindings);

}  // namespace platform
