#pragma once
// Variant 10's rules between the working mode and the automatic byte count: the two exclude each
// other, and the automatic count fills Number Byte Out from the M-Bus network file.

#include <QObject>
#include <filesystem>
#include <functional>

#include "params/ui/par_gen_fields.h"

namespace tess {

class MessageService;

class MBusWorkingMode : public QObject {
  Q_OBJECT
public:
  // errorText gives the messages of entries 858 and 859.
  MBusWorkingMode(ParGenFields& fields, MessageService& messages, QWidget* form,
                  std::function<QString(int)> text);

  // FormShow: the network file of this showing; applies the loaded state.
  void load(const std::filesystem::path& mbusFile);

private:
  void autoCalculationClicked(bool checked);
  void singleSlaveSelected(bool checked);
  void showByteCount();

  ParGenFields& m_fields;
  MessageService& m_messages;
  QWidget* m_form;
  std::function<QString(int)> m_text;
  std::filesystem::path m_mbusFile;
  bool m_reverting = false;
};

} // namespace tess
