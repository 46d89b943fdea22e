// The image cropper, loaded when a picture is first framed.
export { AvatarCropper } from '../images/AvatarCropper';
