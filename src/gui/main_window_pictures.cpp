// The main window's picture services: loading and saving through the
// codecs installed at start-up, and the inner picture of form objects.
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>

#include "engine/command_api.h"
#include "gui/main_window.h"
#include "gui/objects/gui_object.h"
#include "gui/picture_codecs.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// Built on the first call, so the factory exists before any setter or getter uses it, whatever
// order start-up code runs in.
PictureCodecsFactory& Factory() {
  static PictureCodecsFactory factory;
  return factory;
}

}  // namespace

void SetPictureCodecsFactory(PictureCodecsFactory factory) { Factory() = std::move(factory); }
const PictureCodecsFactory& GetPictureCodecsFactory() { return Factory(); }

// For a main window, the menu bar's hinted height is taken off the window height, clamped at 0. A
// window 400 high with a 22-pixel bar gives 378. A hidden or missing bar counts as 0. Any other
// form gives its contents rect, which is its size without frame margins.
QSize ClientSizeOf(const QWidget* form) {
  if (const auto* window = qobject_cast<const QMainWindow*>(form)) {
    const QWidget* menu = window->menuWidget();
    const int menuHeight = menu && !menu->isHidden() ? menu->sizeHint().height() : 0;
    return QSize(window->width(), std::max(0, window->height() - menuHeight));
  }
  return form->contentsRect().size();
}

// The client height is measured before and after `change`, and the window height moves by the
// difference. Example: client 300 with no bar; a 22-pixel bar appears, so the client drops to 278,
// grown is 22, and the window becomes 322 high, bringing the client back to 300. A maximized or
// full-screen window keeps its size.
void TfrmNura::ChangeMenuBar(const std::function<void(QMenuBar&)>& change) {
  const QSize client = ClientSizeOf(this);
  QMenuBar* bar = menuBar();
  change(*bar);
  // ClientSizeOf ignores a hidden bar, so the bar must be shown before the second measurement, or
  // grown would stay 0.
  bar->show();  // made on a shown window, it would show only later
  const int grown = client.height() - ClientSizeOf(this).height();
  if (grown != 0 && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) resize(width(), height() + grown);
}

TBitmap TfrmNura::LoadPicture(const std::string& name) {
  // Without codecs, the script error is raised and `codecs_` is never dereferenced.
  if (!codecs_) RaiseScriptError(*engine_, SJ("画像ファイル\"") + name + SJ("\"が読込めません。"));
  return codecs_->LoadPicture(*this, name);
}

void TfrmNura::SavePicture(const std::string& objectName, const std::string& fileName, bool confirm) {
  if (!codecs_) {
    RaiseScriptError(*engine_, SJ("ファイル\"") + fileName + SJ("\"の、読み込みか書き込みに、失敗しました。"));
  }
  codecs_->SavePicture(*this, objectName, fileName, confirm);
}

TPictureBox* TfrmNura::GetFormImage(QWidget* form) {
  // findChild searches every descendant, not only direct children. A null form also ends in the
  // "not created" error.
  TPictureBox* inner = form ? form->findChild<TPictureBox*>("img") : nullptr;
  if (!inner) RaiseScriptError(*engine_, SJ("オブジェクト\"フォームのimg\"は、作成されていません。"));
  return inner;
}

void TfrmNura::FitFormImage(QWidget* form) {
  try {
    TPictureBox* inner = GetFormImage(form);
    const QSize size = ClientSizeOf(form);
    inner->resize(size);
    TBitmap& picture = inner->Bitmap();
    // The bitmap is rebuilt only when its size differs from the client size. The new 24-bit bitmap
    // is filled with the form's window colour, and the old picture is drawn at 0,0. Example: a
    // 200x100 picture on a 300x150 form keeps its pixels, with a 100-pixel strip on the right and
    // a 50-pixel strip at the bottom in the background colour. Shrinking crops the right and
    // bottom.
    if (picture.Width() != size.width() || picture.Height() != size.height()) {
      TBitmap fitted(size.width(), size.height(), 24);
      fitted.Fill(BgrFromColor(form->palette().color(QPalette::Window)));
      QImage view = fitted.View();
      if (!view.isNull() && !picture.Empty()) QPainter(&view).drawImage(0, 0, picture.ToImage());
      picture = std::move(fitted);
    }
    inner->update();
  } catch (const std::exception&) {
    // a form that cannot take the size keeps its picture
  }
}

// Null when the engine's host is not a TPictureHost.
TPictureHost* PictureHostOf(TNuraEngine& engine) { return dynamic_cast<TPictureHost*>(&EngineHost(engine)); }

QWidget* WidgetOfObject(const TObjNode& object) {
  const TGuiObject* control = GuiObjectOf(object.Control());
  return control ? control->Widget() : nullptr;
}

// An image object is its own picture box, and a form gives its inner "img". Every other kind, or a
// missing widget, gives null without an error, unlike ImageOfObject.
TPictureBox* TfrmNura::PictureBoxOf(const TObjNode& object) {
  QWidget* widget = WidgetOfObject(object);
  if (!widget) return nullptr;
  if (object.kind == TObjectKind::Image) return qobject_cast<TPictureBox*>(widget);
  if (object.kind == TObjectKind::Form) return widget->findChild<TPictureBox*>("img");
  return nullptr;
}

// Each failure is a script error. An unknown name gives "not created". A form without "img" gives
// GetFormImage's error. Any other kind gives "not an image".
TPictureBox* TfrmNura::ImageOfObject(const std::string& name) {
  const TObjNode* object = ObjectList(*engine_).FindByName(name);
  if (!object) RaiseScriptError(*engine_, SJ("オブジェクト\"") + name + SJ("\"は、作成されていません。"));
  TPictureBox* box = nullptr;
  if (object->kind == TObjectKind::Form) box = GetFormImage(WidgetOfObject(*object));
  else if (object->kind == TObjectKind::Image) box = PictureBoxOf(*object);
  if (!box) RaiseScriptError(*engine_, "\"" + name + SJ("\"は、イメージではありません。"));
  return box;
}

}  // namespace nura
