#pragma once
// TFAbout: the product's identity (description, software code, version, document code) with the
// vendor's logo and web link, or the OEM edition's logo. It takes no texts from the language table.

#include <QDialog>
#include <QPixmap>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace tess {

class AppContext;

// The logo shown for a product: the vendor's, or the OEM edition's picture from the build
// settings; a drawn placeholder with the firm's name stands in for a missing picture.
QPixmap aboutLogo(int variant);

class TFAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFAbout(AppContext& context, QWidget* parent = nullptr);

  // FormShow: fills the identity of the product.
  void formShow();
  // Label4Click: opens the vendor's product page (vendor products only).
  void label4Click();
  void setUrlOpener(std::function<void(const QUrl&)> opener);

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  AppContext& m_ctx;
  std::function<void(const QUrl&)> m_openUrl;
  QLabel* m_logo = nullptr;
  QLabel* m_description = nullptr;
  QLabel* m_code = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_documentCaption = nullptr;
  QLabel* m_document = nullptr;
  QLabel* m_web = nullptr;
  QLabel* m_dataFolder = nullptr;
  QPushButton* m_ok = nullptr;
};

} // namespace tess
