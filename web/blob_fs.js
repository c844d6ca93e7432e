// BLOBFS: the output folder of the page. A folder in memory whose files keep
// none of their bytes in the module: each write is copied straight into a
// Blob of its own, which the browser may keep on disk, so a file being
// written costs the module no more than the chunk in hand. Folders, names,
// renames and removals are MEMFS's; a file takes only appending writes and
// truncation to nothing, which is all that the extractor does.
mergeInto(LibraryManager.library, {
  $BLOBFS__deps: ['$FS', '$MEMFS'],
  $BLOBFS: {
    mount: function (mount) {
      return BLOBFS.createNode(null, '/', {{{ cDefine('S_IFDIR') }}} | 511, 0);
    },
    createNode: function (parent, name, mode, dev) {
      var node = MEMFS.createNode(parent, name, mode, dev);
      if (FS.isDir(node.mode)) {
        node.node_ops = Object.assign({}, node.node_ops, { mknod: BLOBFS.createNode });
      } else if (FS.isFile(node.mode)) {
        node.node_ops = BLOBFS.file_node_ops;
        node.stream_ops = BLOBFS.file_stream_ops;
        node.parts = [];
      }
      return node;
    },
    // The file's bytes as one Blob, made of its parts without copying them.
    blob: function (path) {
      var node = FS.lookupPath(path).node;
      if (!FS.isFile(node.mode) || !node.parts) {
        throw new FS.ErrnoError({{{ cDefine('EINVAL') }}});
      }
      return new Blob(node.parts);
    },
    file_node_ops: {
      getattr: function (node) {
        return MEMFS.node_ops.getattr(node);
      },
      setattr: function (node, attr) {
        if (attr.size !== undefined && attr.size !== node.usedBytes) {
          if (attr.size !== 0) {
            throw new FS.ErrnoError({{{ cDefine('EPERM') }}});
          }
          node.parts = [];
          node.usedBytes = 0;
        }
        if (attr.mode !== undefined) node.mode = attr.mode;
        if (attr.timestamp !== undefined) node.timestamp = attr.timestamp;
      },
    },
    file_stream_ops: {
      llseek: function (stream, offset, whence) {
        return MEMFS.stream_ops.llseek(stream, offset, whence);
      },
      write: function (stream, buffer, offset, length, position) {
        var node = stream.node;
        if (position !== node.usedBytes) {
          throw new FS.ErrnoError({{{ cDefine('ESPIPE') }}});
        }
        if (length > 0) {
          node.parts.push(new Blob([buffer.subarray(offset, offset + length)]));
          node.usedBytes += length;
          node.timestamp = Date.now();
        }
        return length;
      },
    },
  },
});
