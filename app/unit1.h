// The main window: one button that plays the leaf's flight.
#pragma once

#include <span>

#include "vcl/forms.h"

class TForm1 : public TForm {
 public:
  TButton* Button1 = nullptr;

  // Published: bound by name from the layout.
  void Button1Click(TObject* Sender);

  static const FormLayout<TForm1>& Layout();
  static std::span<const PublishedMethod<TForm1>> PublishedMethods();
};

extern TForm1* Form1;
