# ADO's persisted-XML recordsets, read and written with Qt's XML stream classes.
target_sources(adodb PRIVATE
    persisted/attribute_text.cpp
    persisted/large_value_device.cpp
    persisted/rowset_datatypes.cpp
    persisted/rowset_reader.cpp
    persisted/row_table.cpp
    persisted/row_counter.cpp
    persisted/persisted_xml.cpp
)
