# Renders a glTF character with Blender's workbench renderer, anti-aliasing off, as
# glilvan-render's jobs of scripts/bench-render do: RENDERS renders (default VIEWS) of VIEWS
# views turning about the character's bounding-box centre, render i in view i mod VIEWS (pitch
# 10 degrees, a vertical field of view of 45 degrees, the character about 80 % of the picture's
# height), each a colour picture and a 16-bit depth picture of WIDTH x HEIGHT. Prints the time
# of the render loop alone, without Blender's start, the import and a first render that
# compiles the shaders, as "blender: N images, T ms an image, C ms of processor time an image"
# (C: all of Blender's threads).
#   blender -b --factory-startup -noaudio -t THREADS -P bench/blender_workbench.py -- \
#       MODEL.glb OUT VIEWS WIDTH HEIGHT [RENDERS]
import math
import sys
import time

import numpy

# Blender 3.4's glTF importer uses numpy.bool, which numpy 1.24 (Debian 12's) no longer has.
numpy.bool = bool

import bpy  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

arguments = sys.argv[sys.argv.index("--") + 1:]
model, out = arguments[:2]
views, width, height = (int(a) for a in arguments[2:5])
renders = int(arguments[5]) if len(arguments) > 5 else views
fov = math.radians(45.0)
pitch = math.radians(10.0)

bpy.ops.object.select_all(action="SELECT")
bpy.ops.object.delete()
bpy.ops.import_scene.gltf(filepath=model)
scene = bpy.context.scene

corners = [o.matrix_world @ Vector(c) for o in scene.objects if o.type == "MESH" for c in o.bound_box]
low = Vector(tuple(min(c[i] for c in corners) for i in range(3)))
high = Vector(tuple(max(c[i] for c in corners) for i in range(3)))
centre = (low + high) / 2
size = high - low
distance = max(size.z, size.x, size.y) / 0.8 / 2 / math.tan(fov / 2) + max(size.x, size.y) / 2

camera_data = bpy.data.cameras.new("view")
camera_data.sensor_fit = "VERTICAL"
camera_data.angle = fov
camera_data.clip_start = distance / 100
camera_data.clip_end = distance * 10
camera = bpy.data.objects.new("view", camera_data)
scene.collection.objects.link(camera)
scene.camera = camera

scene.render.engine = "BLENDER_WORKBENCH"
scene.display.render_aa = "OFF"
scene.display.shading.light = "STUDIO"
scene.display.shading.color_type = "TEXTURE"
scene.render.resolution_x = width
scene.render.resolution_y = height
scene.render.resolution_percentage = 100
scene.render.image_settings.file_format = "PNG"
scene.render.image_settings.color_mode = "RGB"
scene.render.image_settings.color_depth = "8"
scene.view_layers[0].use_pass_z = True

# Depth: the Z pass, normalised to the drawn range, as a 16-bit grey PNG beside the colour.
scene.use_nodes = True
tree = scene.node_tree
tree.nodes.clear()
layers = tree.nodes.new("CompositorNodeRLayers")
composite = tree.nodes.new("CompositorNodeComposite")
normalize = tree.nodes.new("CompositorNodeNormalize")
depth_file = tree.nodes.new("CompositorNodeOutputFile")
depth_file.base_path = out
depth_file.format.file_format = "PNG"
depth_file.format.color_mode = "BW"
depth_file.format.color_depth = "16"
tree.links.new(layers.outputs["Image"], composite.inputs["Image"])
tree.links.new(layers.outputs["Depth"], normalize.inputs[0])
tree.links.new(normalize.outputs[0], depth_file.inputs[0])


def render_view(view, path):
    yaw = 2 * math.pi * view / views
    direction = Vector((math.sin(yaw) * math.cos(pitch), -math.cos(yaw) * math.cos(pitch), math.sin(pitch)))
    eye = centre + direction * distance
    camera.matrix_world = Matrix.Translation(eye) @ (centre - eye).to_track_quat("-Z", "Y").to_matrix().to_4x4()
    scene.render.filepath = "%s/%s-color.png" % (out, path)
    depth_file.file_slots[0].path = path + "-depth"
    bpy.ops.render.render(write_still=True)


render_view(0, "warm-up")
start = time.perf_counter()
start_cpu = time.process_time()
for render in range(renders):
    render_view(render % views, "v%04d" % render)
seconds = time.perf_counter() - start
cpu = time.process_time() - start_cpu
print("blender: %d images, %.2f ms an image, %.2f ms of processor time an image"
      % (renders, seconds * 1000 / renders, cpu * 1000 / renders))
