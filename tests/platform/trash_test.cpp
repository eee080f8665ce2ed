// Moving files to the desktop's trash.
#include "platform/trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/temp_home.h"

namespace {

// Moving a file must work in a fresh home that has no data folder yet. The file lands under
// dataHome's Trash/files, with a matching .trashinfo under Trash/info.
TEST(Trash, AFileGoesToTheHomeTrashEvenBeforeTheDataFolderExists) {
  testsupport::TempHome home;
  ASSERT_FALSE(QFileInfo::exists(home.dataHome()));
  const QString folder = home.path() + "/media";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + "/clip.mkv";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not much");
  file.close();
  // Qt resolves the trash against the working folder when the data folder is missing.
  const QString before = QDir::currentPath();
  // With the working folder set to the file's own folder, a trash resolved against it would appear
  // as folder/files, which the last check rules out. No assertion runs before the old folder is
  // restored.
  QDir::setCurrent(folder);
  const platform::TrashResult result = platform::moveToTrash(path);
  QDir::setCurrent(before);
  EXPECT_TRUE(result.moved) << result.reason.toStdString();
  EXPECT_EQ(result.pathInTrash, home.dataHome() + "/Trash/files/clip.mkv");
  EXPECT_TRUE(QFileInfo::exists(home.dataHome() + "/Trash/files/clip.mkv"));
  EXPECT_TRUE(QFileInfo::exists(home.dataHome() + "/Trash/info/clip.mkv.trashinfo"));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(QFileInfo::exists(folder + "/files"));
}

// A missing source gives moved false and the reason "does not exist".
TEST(Trash, WhatIsNotThereIsSaidSo) {
  testsupport::TempHome home;
  const platform::TrashResult result = platform::moveToTrash(home.path() + "/missing.mkv");
  EXPECT_FALSE(result.moved);
  EXPECT_EQ(result.reason, "does not exist");
}

}  // namespace
