# Copies the files of folder SRC into folder DST; a missing SRC copies nothing.
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
