// The buffer-size dialog: one whole number, accepted from 50 to 200000;
// outside that range OK says so and the dialog stays open.
#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;

namespace vigilo {

class CBufferSizeDialog : public QDialog {
 public:
  CBufferSizeDialog(int size, QWidget* parent = nullptr);
  QLineEdit& SizeField() { return *size_; }
  // The entered size (valid after OK).
  int Size() const { return value_; }
  void accept() override;

 private:
  QLineEdit* size_;
  int value_;
};

}  // namespace vigilo
