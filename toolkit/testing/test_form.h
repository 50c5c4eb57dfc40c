#pragma once
// A form for toolkit tests: its layout text and handlers are given by the
// test instead of the executable's resources and a real window class.

#include <functional>
#include <map>
#include <string>

#include "toolkit/form.h"

class TestForm : public TForm {
 public:
  struct Setup {
    Setup(std::string layout_text, std::map<std::string, std::function<void()>> named_handlers = {},
          std::function<void(FormBindings&)> field_declarations = {})
        : layout(std::move(layout_text)),
          handlers(std::move(named_handlers)),
          fields(std::move(field_declarations)) {}
    std::string layout;
    std::map<std::string, std::function<void()>> handlers;
    std::function<void(FormBindings&)> fields;
  };
  TestForm(TApplication& application, Setup setup)
      : TForm(application, "TTestForm"), setup_(std::move(setup)) {}

 protected:
  void DeclareBindings(FormBindings& bindings) override {
    for (const auto& [name, handler] : setup_.handlers) bindings.Handler(name, handler);
    if (setup_.fields) setup_.fields(bindings);
  }
  std::string_view LayoutText() const override { return setup_.layout; }

 private:
  Setup setup_;
};
